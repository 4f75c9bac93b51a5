// A window that shows what a finished conversion did (team counts, renamed links, dangling links, doubled
// entities) as text the user can read, select and copy.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace duvra::ui {

class ConversionReport : public QDialog {
public:
    explicit ConversionReport(const QString& text, QWidget* parent = nullptr);

    QString Text() const;
    // Puts the whole text on the clipboard.
    void CopyAll();

private:
    QPlainTextEdit* reportText;
};

}  // namespace duvra::ui
