// A window that shows what a finished conversion did (team counts, renamed links, dangling links, doubled
// entities) as text the user can read, select and copy, beside the merged level seen from above with the
// warnings ringed where they stand.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPlainTextEdit;

namespace duvra::plan {
struct MergedPlan;
}

namespace duvra::ui {

// A picture scaled to fit its widget, keeping its proportions.
class FittedPicture : public QWidget {
    Q_OBJECT
public:
    explicit FittedPicture(QImage picture, QWidget* parent = nullptr);
    const QImage& Picture() const noexcept { return picture_; }
    // Where the picture is drawn in the widget now.
    QRectF DrawnAt() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

class ConversionReport : public QDialog {
public:
    // Without a plan (a run that drew none) the window shows the text alone.
    explicit ConversionReport(const QString& text, const plan::MergedPlan* plan = nullptr, QWidget* parent = nullptr);

    // The whole text, also while the box still fills.
    QString Text() const { return text_; }
    // Puts the whole text on the clipboard.
    void CopyAll();
    // Whether the box shows the whole text yet.
    bool Filled() const noexcept { return filled_ >= text_.size(); }

private:
    // Shows the next slice of the text and, while text is left, asks for another pass of the event loop.
    void FillSlice();

    QPlainTextEdit* reportText;
    FittedPicture* mergedPlan = nullptr;  // null without a plan
    QLabel* planLegend = nullptr;
    QString text_;
    qsizetype filled_ = 0;
};

}  // namespace duvra::ui
