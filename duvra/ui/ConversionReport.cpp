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
    : QDialog(parent), txtReport(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(QString::fromLatin1(ProgramTitle) + QStringLiteral(" - Merge report"));
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setAccessibleName(QStringLiteral("Merge report"));
    txtReport->setReadOnly(true);
    txtReport->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtReport->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport->setPlainText(text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* copy = buttons->addButton(QStringLiteral("&Copy"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("cmdCopy"));
    copy->setAccessibleName(QStringLiteral("Copy"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("cmdClose"));
    connect(copy, &QPushButton::clicked, this, [this] { CopyAll(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtReport);
    layout->addWidget(buttons);
    resize(560, 360);
}

QString ConversionReport::Text() const { return txtReport->toPlainText(); }

void ConversionReport::CopyAll() { QApplication::clipboard()->setText(txtReport->toPlainText()); }

}  // namespace duvra::ui
