#include "duvra/ui/Prompts.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>

#include "duvra/text/TextEncoding.h"

namespace duvra::ui {

namespace {

QString Text(const std::string& s) { return QString::fromLocal8Bit(s); }
// The program's messages are Windows-1252, the names in them mostly UTF-8.
QString Shown(const std::string& s) { return textencoding::ToQString(s); }

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toLocal8Bit().toStdString();
}

}  // namespace

int Prompts::RunDialog(QDialog& dialog) { return dialog.exec(); }

void Prompts::CloseMessageBoxes(const std::string&) {}

QString QtNameFilters(const std::string& filter) {
    const QStringList parts = Text(filter).split(QLatin1Char('|'));
    QStringList filters;
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

std::int32_t DesktopPrompts::ShowMessageBox(const std::string& text, std::int32_t style, const std::string& caption) {
    using namespace MsgBoxStyle;
    QMessageBox box(owner_);
    box.setWindowTitle(Shown(caption));
    box.setText(Shown(text));
    switch (IconOf(style)) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        std::int32_t result;
    };
    std::vector<Button> buttons;
    switch (ButtonsOf(style)) {
        case vbOKCancel: buttons = {{QMessageBox::Ok, MsgBoxResult::vbOK}, {QMessageBox::Cancel, MsgBoxResult::vbCancel}}; break;
        case vbAbortRetryIgnore:
            buttons = {{QMessageBox::Abort, MsgBoxResult::vbAbort},
                       {QMessageBox::Retry, MsgBoxResult::vbRetry},
                       {QMessageBox::Ignore, MsgBoxResult::vbIgnore}};
            break;
        case vbYesNoCancel:
            buttons = {{QMessageBox::Yes, MsgBoxResult::vbYes},
                       {QMessageBox::No, MsgBoxResult::vbNo},
                       {QMessageBox::Cancel, MsgBoxResult::vbCancel}};
            break;
        case vbYesNo: buttons = {{QMessageBox::Yes, MsgBoxResult::vbYes}, {QMessageBox::No, MsgBoxResult::vbNo}}; break;
        case vbRetryCancel:
            buttons = {{QMessageBox::Retry, MsgBoxResult::vbRetry}, {QMessageBox::Cancel, MsgBoxResult::vbCancel}};
            break;
        default: buttons = {{QMessageBox::Ok, MsgBoxResult::vbOK}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().button);
    open_.emplace_back(&box);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    std::erase(open_, QPointer<QMessageBox>(&box));
    for (const Button& b : buttons)
        if (b.button == pressed) return b.result;
    // Closed by the window's frame or Escape: as Cancel where there is one, else the only button.
    for (const Button& b : buttons)
        if (b.result == MsgBoxResult::vbCancel) return b.result;
    return buttons.back().result;
}

void DesktopPrompts::CloseMessageBoxes(const std::string& text) {
    const QString shown = Shown(text);
    for (const QPointer<QMessageBox>& box : std::vector(open_))
        if (box && box->text() == shown) box->reject();
}

std::optional<std::string> DesktopPrompts::OpenFileName(const std::string& filter, const std::string& defaultExt,
                                                        const std::string& initialName) {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QtNameFilters(filter));
    dialog.setDefaultSuffix(Text(defaultExt));
    if (!initialName.empty()) dialog.selectFile(Text(initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

std::optional<std::string> DesktopPrompts::SaveFileName(const std::string& filter, const std::string& defaultExt,
                                                        const std::string& initialName) {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtNameFilters(filter));
    dialog.setDefaultSuffix(Text(defaultExt));
    if (!initialName.empty()) dialog.selectFile(Text(initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

}  // namespace duvra::ui
