// The window's plain building blocks: heading strips over its sections, etched separator lines, sunken
// frames around lists and values, and the captioned controls every part of it uses.
#pragma once

#include <QString>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace duvra::ui {

// A bold caption on the selection colour across the width of a section, a line and a quarter high.
QLabel* HeadingStrip(QWidget* parent, const char* objectName, const QString& caption);
// A horizontal etched line, two pixels high.
QFrame* EtchedLine(QWidget* parent, const char* objectName);
// A one-pixel sunken frame; filled with the edit fields' colour when asked.
QFrame* SunkenFrame(QWidget* parent, const char* objectName, bool fieldColour = false);

// The accessible name of a control with a caption: the caption without its mnemonic marks.
QString AccessibleCaption(QString caption);
// A push button of the window's command size at least, named for a person reading it by its caption.
QPushButton* CommandButton(QWidget* parent, const char* objectName, const QString& caption);
// A check box whose caption stands left of the box, named for a person reading it by its caption.
QCheckBox* CaptionedCheckBox(QWidget* parent, const QString& objectName, const QString& caption,
                             const QString& toolTip = {});

// The widget, given its object name.
template <typename Widget>
Widget* Named(Widget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}
template <typename Widget>
Widget* Named(Widget* widget, const char* objectName) {
    return Named(widget, QString::fromLatin1(objectName));
}

}  // namespace duvra::ui
