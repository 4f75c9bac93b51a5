#include "duvra/ui/ConversionReport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "duvra/jobs/ProgramMessages.h"

namespace duvra::ui {

ConversionReport::ConversionReport(const QString& text, QWidget* parent)
    : QDialog(parent), reportText(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("conversionReport"));
    setWindowTitle(QString::fromLatin1(ProgramTitle) + QStringLiteral(" - Merge report"));
    reportText->setObjectName(QStringLiteral("reportText"));
    reportText->setAccessibleName(QStringLiteral("Merge report"));
    reportText->setReadOnly(true);
    reportText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    reportText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    reportText->setLineWrapMode(QPlainTextEdit::NoWrap);
    reportText->setPlainText(text);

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
}

QString ConversionReport::Text() const { return reportText->toPlainText(); }

void ConversionReport::CopyAll() { QApplication::clipboard()->setText(reportText->toPlainText()); }

}  // namespace duvra::ui
