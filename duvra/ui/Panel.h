// A container with an optional caption and an etched border; setting Enabled cascades to the controls placed
// in it unless the EnableChildControls handler vetoes it.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace duvra::ui {

class Panel : public QWidget {
public:
    enum Border { NoBorder = 0, Sunken = 1, Raised = 2 };

    explicit Panel(QWidget* parent = nullptr);

    QString Caption() const;
    void Caption(const QString& text);
    bool ShowCaption() const noexcept { return showCaption_; }
    void ShowCaption(bool show);
    int BorderStyle() const noexcept { return borderStyle_; }
    void BorderStyle(int style);
    void BackColor(const QColor& color);
    void ForeColor(const QColor& color);
    void CaptionFont(const QFont& font);

    bool Enabled() const { return isEnabled(); }
    // Sets the panel's own state, asks EnableChildControls, then (unless vetoed) the state of every control
    // placed in the panel; a contained Panel cascades the same way.
    void Enabled(bool value);

    // Raised by Enabled before the contained controls follow; a handler may set Allow to false.
    std::function<void(bool& Allow, bool NewValue)> EnableChildControls;

    QLabel* CaptionLabel() const noexcept { return Label1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize CaptionSize() const;

    QLabel* Label1;
    bool showCaption_ = true;
    int borderStyle_ = NoBorder;
};

}  // namespace duvra::ui
