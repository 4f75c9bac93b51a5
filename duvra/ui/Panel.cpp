/*
 * Draws a container whose caption is a child label laid over its top-left corner, with a border
 * drawn after the usual fill. Each resize fits the label to the panel's width. Its wrapped height
 * feeds sizeHint and minimumSizeHint, so a change of caption or height calls updateGeometry and
 * the layout asks again. Enabled walks the direct children and recurses through nested Panels.
 */
#include "duvra/ui/Panel.h"

#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>

namespace duvra::ui {

namespace {
// The caption sits 4 px in and 1 px down, as a heading strip reads best.
constexpr int kCaptionLeft = 4;
constexpr int kCaptionTop = 1;
}  // namespace

// Hidden until a caption that is not empty is set; it ignores the mouse, so clicks reach the panel
// beneath.
Panel::Panel(QWidget* parent) : QWidget(parent), Label1(new QLabel(this)) {
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->move(kCaptionLeft, kCaptionTop);
    Label1->hide();
    setAutoFillBackground(true);
}

QString Panel::Caption() const { return Label1->text(); }

void Panel::Caption(const QString& text) {
    Label1->setText(text);
    Label1->setVisible(showCaption_ && !text.isEmpty());
    updateGeometry();
}

void Panel::ShowCaption(bool show) {
    showCaption_ = show;
    Label1->setVisible(show && !Label1->text().isEmpty());
    updateGeometry();
}

void Panel::BorderStyle(int style) {
    borderStyle_ = style;
    // A 1 px margin keeps the contents off the 1 px frame that paintEvent draws; any other style
    // gets no margin and no frame.
    const int m = style == Sunken || style == Raised ? 1 : 0;
    setContentsMargins(m, m, m, m);
    update();
}

void Panel::BackColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void Panel::ForeColor(const QColor& color) {
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, color);
    Label1->setPalette(p);
}

void Panel::CaptionFont(const QFont& font) {
    Label1->setFont(font);
    updateGeometry();
}

void Panel::Enabled(bool value) {
    setEnabled(value);
    bool allow = true;
    // The handler finds allow set to true; a veto leaves the panel's own state changed and its
    // children as they were.
    if (EnableChildControls) EnableChildControls(allow, value);
    if (!allow) return;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == Label1 || w->isWindow()) continue;
        if (auto* panel = dynamic_cast<Panel*>(w))
            panel->Enabled(value);
        else
            w->setEnabled(value);
    }
}

// The caption's height at the panel's width: one line while it fits. (A word-wrapped label's own size hint
// picks a narrow width and so two lines for a short heading.)
QSize Panel::CaptionSize() const {
    // The width inside the 4 px insets: a 100 px panel gives 93. A panel 8 px wide or less
    // measures against a very large width, which keeps the caption on one line.
    const int width = this->width() > 2 * kCaptionLeft ? this->width() - 2 * kCaptionLeft + 1 : 1 << 20;
    const int height = Label1->heightForWidth(width);
    return {Label1->fontMetrics().horizontalAdvance(Label1->text()) + 2 * kCaptionLeft,
            (height > 0 ? height : Label1->sizeHint().height()) + 2 * kCaptionTop};
}

QSize Panel::sizeHint() const {
    // Without a layout the panel asks only for the caption's room.
    QSize hint = layout() ? QWidget::sizeHint() : QSize(0, 0);
    if (Label1->isVisibleTo(this)) hint = hint.expandedTo(CaptionSize());
    return hint;
}

QSize Panel::minimumSizeHint() const {
    QSize hint = layout() ? QWidget::minimumSizeHint() : QSize(0, 0);
    if (Label1->isVisibleTo(this)) hint.setHeight(std::max(hint.height(), CaptionSize().height()));
    return hint;
}

void Panel::resizeEvent(QResizeEvent* event) {
    const int width = std::max(0, event->size().width() - 2 * kCaptionLeft + 1);
    const int before = Label1->height();
    Label1->resize(width, Label1->heightForWidth(width) > 0 ? Label1->heightForWidth(width) : Label1->sizeHint().height());
    QWidget::resizeEvent(event);
    // A resize that keeps the caption's height asks for no new layout pass.
    if (Label1->isVisibleTo(this) && Label1->height() != before) updateGeometry();
}

void Panel::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (borderStyle_ != Sunken && borderStyle_ != Raised) return;
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.frameShape = QFrame::Panel;
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.state |= borderStyle_ == Sunken ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
}

}  // namespace duvra::ui
