#include "duvra/ui/ConversionReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "duvra/jobs/ProgramMessages.h"

namespace duvra::ui {

namespace {
// Characters shown per pass of the event loop: a report of thousands of renamed links fills in steps of a few
// milliseconds each, and the window stays responsive meanwhile.
constexpr qsizetype kSlice = 16 * 1024;
}  // namespace

ConversionReport::ConversionReport(const QString& text, QWidget* parent)
    : QDialog(parent), reportText(new QPlainTextEdit(this)), text_(text) {
    setObjectName(QStringLiteral("conversionReport"));
    setWindowTitle(QString::fromLatin1(ProgramTitle) + QStringLiteral(" - Merge report"));
    reportText->setObjectName(QStringLiteral("reportText"));
    reportText->setAccessibleName(QStringLiteral("Merge report"));
    reportText->setReadOnly(true);
    reportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    reportText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reportText->setLineWrapMode(QPlainTextEdit::NoWrap);
    reportText->setUndoRedoEnabled(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setAccessibleName(QStringLiteral("Copy"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    connect(copy, &QPushButton::clicked, this, [this] { CopyAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reportText);
    layout->addWidget(buttons);
    resize(560, 360);
    FillSlice();
}

void ConversionReport::FillSlice() {
    if (Filled()) return;
    // A slice ends before a line break, so that each slice but the first starts with one.
    const qsizetype from = filled_ + kSlice;
    qsizetype end = from < text_.size() ? text_.indexOf(QLatin1Char('\n'), from) : -1;
    if (end < 0) end = text_.size();
    if (filled_ == 0) {
        reportText->setPlainText(text_.left(end));
    } else {
        const QSignalBlocker quiet(reportText);
        QTextCursor at(reportText->document());
        at.movePosition(QTextCursor::End);
        at.insertText(text_.mid(filled_, end - filled_));
    }
    filled_ = end;
    if (!Filled()) QTimer::singleShot(0, this, [this] { FillSlice(); });
}

void ConversionReport::CopyAll() { QApplication::clipboard()->setText(text_); }

}  // namespace duvra::ui
