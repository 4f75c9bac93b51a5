/*
 * Makes a QLabel whose changing text screen readers follow, and which can elide text too wide for
 * it. The first constructor installs a process-wide accessibility factory that gives each
 * ValueLabel an interface whose name joins the accessible name with the current text. setText
 * posts name and value change events only when the text really changes. With an elide mode set,
 * paintEvent, the size hints and the tooltip all go through ShownText, which fits the text into
 * the contents width left after margin and indent. The tooltip holds the whole text only while
 * ShownText cuts it short.
 */
#include "duvra/ui/ValueLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QStyle>

namespace duvra::ui {

namespace {

// Name: what the label is and what it says now ("Status: Loading a.map"), as a screen reader reads a label
// by its name; Value: what it says alone.
class ValueLabelAccessible final : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        const auto* label = static_cast<const QLabel*>(widget());
        switch (t) {
            case QAccessible::Name: {
                const QString name = label->accessibleName();
                // With no accessible name the text alone is the name, and with no text the name
                // alone; "Status" and "Loading a.map" give "Status: Loading a.map".
                if (name.isEmpty() || label->text().isEmpty()) return name.isEmpty() ? label->text() : name;
                return name + QStringLiteral(": ") + label->text();
            }
            case QAccessible::Value: return label->text();
            default: return QAccessibleWidget::text(t);
        }
    }
};

// Qt asks each installed factory with the object's class name; returning null for anything else
// leaves other objects to the other factories and Qt's defaults, and a subclass that reports its
// own class name gets none of this.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String(ValueLabel::staticMetaObject.className()) && object && object->isWidgetType())
        return new ValueLabelAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // a file name like "<b>.map" is a name, not markup
    // A function-local static runs its initializer once per process, so only the first ValueLabel
    // installs the factory, however many are made.
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFor);
        return true;
    }();
    (void)installed;
}

void ValueLabel::ElideMode(Qt::TextElideMode mode) {
    elideMode_ = mode;
    // In these modes paintEvent draws the elided string itself instead of QLabel's, so QLabel's
    // word wrap and text selection are turned off.
    if (mode != Qt::ElideNone) {
        setWordWrap(false);
        setTextInteractionFlags(Qt::NoTextInteraction);
    }
    UpdateToolTip();
    // The size hints depend on the mode, so the layout is told to ask again.
    updateGeometry();
    update();
}

void ValueLabel::setText(const QString& text) {
    // An unchanged text returns early, so it sends no accessibility events and causes no tooltip
    // work.
    if (text == QLabel::text()) return;
    QLabel::setText(text);
    UpdateToolTip();
    // The events are built only while assistive technology is listening; the name changes too,
    // because the name includes the text.
    if (QAccessible::isActive()) {
        QAccessibleEvent name(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&name);
        QAccessibleValueChangeEvent value(this, text);
        QAccessible::updateAccessibility(&value);
    }
}

QString ValueLabel::ShownText() const {
    if (elideMode_ == Qt::ElideNone) return text();
    // The width paintEvent draws into: width 100, margin 2 and indent 4 leave 100 - 4 - 4 = 92;
    // QLabel's negative indent counts as 0.
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    return fontMetrics().elidedText(text(), elideMode_, std::max(room, 0));
}

QSize ValueLabel::sizeHint() const {
    if (elideMode_ == Qt::ElideNone) return QLabel::sizeHint();
    // The label never asks for the room its whole text would need: it takes what the layout leaves.
    return minimumSizeHint();
}

QSize ValueLabel::minimumSizeHint() const {
    if (elideMode_ == Qt::ElideNone) return QLabel::minimumSizeHint();
    const QMargins m = contentsMargins();
    // The smallest useful size is one ellipsis character plus the margins, so the layout may
    // shrink the label until only "…" shows.
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 2 * margin() + m.left() + m.right(),
            fontMetrics().height() + 2 * margin() + m.top() + m.bottom()};
}

void ValueLabel::paintEvent(QPaintEvent* event) {
    if (elideMode_ == Qt::ElideNone) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    // The same room ShownText measured, so the text drawn here is the one it elided.
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (indent() > 0) room.adjust(indent(), 0, 0, 0);
    // For right-to-left layouts this turns left and right alignment into their mirror images
    // before the text is drawn.
    const auto align = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()).toInt());
    style()->drawItemText(&painter, room, align, palette(), isEnabled(), ShownText(), foregroundRole());
}

void ValueLabel::resizeEvent(QResizeEvent* event) {
    // A new width can change where the text is cut, so the tooltip is checked again.
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void ValueLabel::UpdateToolTip() {
    if (elideMode_ == Qt::ElideNone) return;
    // An empty string removes the tooltip when the whole text fits.
    setToolTip(ShownText() != text() ? text() : QString());
}

}  // namespace duvra::ui
