// A label that shows a value which changes (a status, a percentage, a map's figures). Assistive technology reads
// its current text, not only its fixed accessible name; optionally a text too long for the label is elided
// and shown whole as its tooltip.
#pragma once

#include <QLabel>

namespace duvra::ui {

class ValueLabel : public QLabel {
    Q_OBJECT
public:
    explicit ValueLabel(QWidget* parent = nullptr);

    // Qt::ElideNone (the default) draws as a plain label; any other mode fits the text into the label's width.
    void ElideMode(Qt::TextElideMode mode);
    void setText(const QString& text);
    // The text as drawn: elided where it does not fit.
    QString ShownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();

    Qt::TextElideMode elideMode_ = Qt::ElideNone;
};

}  // namespace duvra::ui
