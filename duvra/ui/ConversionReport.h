// A window that shows what a finished conversion did (team counts, renamed links, dangling links, doubled
// entities) as text the user can read, select and copy.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace duvra::ui {

class ConversionReport : public QDialog {
public:
    explicit ConversionReport(const QString& text, QWidget* parent = nullptr);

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
    QString text_;
    qsizetype filled_ = 0;
};

}  // namespace duvra::ui
