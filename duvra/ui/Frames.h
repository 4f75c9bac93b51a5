// The window's plain building blocks: heading strips over its sections, etched separator lines and sunken
// frames around lists and values.
#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace duvra::ui {

// A bold caption on the selection colour across the width of a section; at least minimumHeight pixels high.
QLabel* HeadingStrip(QWidget* parent, const char* objectName, const QString& caption, int minimumHeight);
// A horizontal etched line, two pixels high.
QFrame* EtchedLine(QWidget* parent, const char* objectName);
// A one-pixel sunken frame; filled with the edit fields' colour when asked.
QFrame* SunkenFrame(QWidget* parent, const char* objectName, bool fieldColour = false);

}  // namespace duvra::ui
