/*
 * Builds the window's small standard widgets. Each factory creates its widget under the given
 * parent, sets the object name it is found by, and applies the colours, sizes and accessible names
 * the layout expects. Sizes come from FontUnits of the widget's own font, so they scale with it.
 * CommandButton and CaptionedCheckBox both take their accessible names from AccessibleCaption.
 */
#include "duvra/ui/Frames.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "duvra/ui/FontUnits.h"

namespace duvra::ui {

QLabel* HeadingStrip(QWidget* parent, const char* objectName, const QString& caption) {
    auto* heading = new QLabel(caption, parent);
    heading->setObjectName(QString::fromLatin1(objectName));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    QPalette colours = heading->palette();
    // Setting a role without a colour group sets it in every group. The heading therefore keeps
    // the inactive selection colours whether or not the window is active.
    colours.setColor(QPalette::Window, colours.color(QPalette::Inactive, QPalette::Highlight));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::Inactive, QPalette::HighlightedText));
    heading->setPalette(colours);
    heading->setAutoFillBackground(true);
    // The caption sits 4 px in and 1 px down, as a heading strip reads best.
    heading->setContentsMargins(4, 1, 4, 1);
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This is measured after the bold font is set, so the height follows the caption as it is
    // drawn.
    heading->setMinimumHeight(FontUnits(*heading).Lines(1.25));
    // A narrow window cuts the caption instead of growing wider.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return heading;
}

QFrame* EtchedLine(QWidget* parent, const char* objectName) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(objectName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(2);
    return line;
}

QFrame* SunkenFrame(QWidget* parent, const char* objectName, bool fieldColour) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(objectName));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    frame->setLineWidth(1);
    if (fieldColour) {
        QPalette colours = frame->palette();
        colours.setColor(QPalette::Window, colours.color(QPalette::Base));
        frame->setPalette(colours);
        frame->setAutoFillBackground(true);
    }
    return frame;
}

// Doubled ampersands survive as one, and single ones (mnemonic marks) are dropped. For example,
// "Save && &Close" gives "Save & Close".
QString AccessibleCaption(QString caption) {
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

QPushButton* CommandButton(QWidget* parent, const char* objectName, const QString& caption) {
    auto* button = Named(new QPushButton(caption, parent), objectName);
    button->setAccessibleName(AccessibleCaption(caption));
    const FontUnits units(*button);
    button->setMinimumSize(units.Chars(17.25), units.Lines(1.65));
    // Without auto-default the button never becomes the dialog's default when it takes the focus.
    // Return therefore does not press it merely because it is focused.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* CaptionedCheckBox(QWidget* parent, const QString& objectName, const QString& caption,
                             const QString& toolTip) {
    auto* box = Named(new QCheckBox(caption, parent), objectName);
    box->setAccessibleName(AccessibleCaption(caption));
    if (!toolTip.isEmpty()) box->setToolTip(toolTip);
    // Right-to-left direction puts the caption to the left of the box without changing the
    // caption's text.
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

}  // namespace duvra::ui
