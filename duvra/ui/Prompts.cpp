/*
 * Turns the program's prompts into Qt dialogs: message boxes with its button sets and icons, file
 * dialogs with its "|" filters rewritten as Qt name filters, and opening a document or mail
 * address with the desktop. Prompts::RunDialog runs a dialog modally and its CloseMessageBoxes
 * does nothing; DesktopPrompts records each box it runs in open_ while the box is on screen, so
 * CloseMessageBoxes can reject a box by its text. File names pass through the local 8-bit
 * encoding, message texts through textencoding.
 */
#include "duvra/ui/Prompts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include "duvra/system/SystemRoutines.h"
#include "duvra/text/TextEncoding.h"

namespace duvra::ui {

namespace {

QString Text(const std::string& s) { return QString::fromLocal8Bit(s); }
// The program's messages are Windows-1252, the names in them mostly UTF-8.
QString Shown(const std::string& s) { return textencoding::ToQString(s); }

// A dialog that gave no path yields no value.
std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toLocal8Bit().toStdString();
}

}  // namespace

int Prompts::RunDialog(QDialog& dialog) { return dialog.exec(); }

void Prompts::CloseMessageBoxes(const std::string&) {}

bool Prompts::OpenDocument(const std::string& path, std::function<void()> laterFailure) {
#if defined(_WIN32) || defined(__APPLE__)
    // Elsewhere xdg-open is started directly: only its exit status tells that no program took a document.
    (void)laterFailure;
    const QString text = QString::fromLocal8Bit(path);
    // A "mailto:" address is opened as a URL, anything else as a local file path.
    return QDesktopServices::openUrl(text.startsWith(QLatin1String("mailto:")) ? QUrl(text) : QUrl::fromLocalFile(text));
#else
    return osroutines::ShellOpen(path, std::move(laterFailure));
#endif
}

// Filters come as description and pattern pairs split by "|": "Projects (*.dvr)|*.dvr|All files
// (*.*)|*.*" becomes "Projects (*.dvr);;All files (*)". A trailing description without its pattern
// part is ignored.
QString QtNameFilters(const std::string& filter) {
    const QStringList parts = Text(filter).split(QLatin1Char('|'));
    QStringList filters;
    // A description's own trailing "(...)" is removed, so the patterns are shown once, rebuilt
    // from the pattern part.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // "*" lets names without a dot match too.
            if (p == QLatin1String("*.*")) p = QStringLiteral("*");
        }
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

struct Button {
    QMessageBox::StandardButton button;
    MessageAnswer answer;
};

// The boxes' buttons in Qt's terms, the default first.
std::vector<Button> ButtonsOf(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: break;
        case MessageButtons::OkCancel:
            return {{QMessageBox::Ok, MessageAnswer::Ok}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
        case MessageButtons::AbortRetryIgnore:
            return {{QMessageBox::Abort, MessageAnswer::Abort},
                    {QMessageBox::Retry, MessageAnswer::Retry},
                    {QMessageBox::Ignore, MessageAnswer::Ignore}};
        case MessageButtons::YesNoCancel:
            return {{QMessageBox::Yes, MessageAnswer::Yes},
                    {QMessageBox::No, MessageAnswer::No},
                    {QMessageBox::Cancel, MessageAnswer::Cancel}};
        case MessageButtons::YesNo:
            return {{QMessageBox::Yes, MessageAnswer::Yes}, {QMessageBox::No, MessageAnswer::No}};
        case MessageButtons::RetryCancel:
            return {{QMessageBox::Retry, MessageAnswer::Retry}, {QMessageBox::Cancel, MessageAnswer::Cancel}};
    }
    return {{QMessageBox::Ok, MessageAnswer::Ok}};
}

// None, and any value the switch does not list, shows no icon.
QMessageBox::Icon IconOf(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: break;
        case MessageIcon::Critical: return QMessageBox::Critical;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Information: return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer DesktopPrompts::ShowMessageBox(const std::string& text, MessageStyle style, const std::string& caption) {
    QMessageBox box(owner_);
    box.setWindowTitle(Shown(caption));
    box.setText(Shown(text));
    box.setIcon(IconOf(style.icon));
    const std::vector<Button> buttons = ButtonsOf(style.buttons);
    QMessageBox::StandardButtons set;
    for (const Button& b : buttons) set |= b.button;
    box.setStandardButtons(set);
    box.setDefaultButton(buttons.front().button);
    // Recorded only while exec runs; the QPointer reads null once the box is destroyed.
    open_.emplace_back(&box);
    // exec gives the standard button pressed, which is mapped back to the program's answer.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    std::erase(open_, QPointer<QMessageBox>(&box));
    for (const Button& b : buttons)
        if (b.button == pressed) return b.answer;
    // Closed by the window's frame or Escape: as Cancel where there is one, else the only button.
    for (const Button& b : buttons)
        if (b.answer == MessageAnswer::Cancel) return b.answer;
    // For YesNo, which has no Cancel, closing the box answers No.
    return buttons.back().answer;
}

void DesktopPrompts::CloseMessageBoxes(const std::string& text) {
    const QString shown = Shown(text);
    // The loop runs over a copy of open_, so the list can change while boxes close.
    for (const QPointer<QMessageBox>& box : std::vector(open_))
        if (box && box->text() == shown) box->reject();
}

std::optional<std::string> DesktopPrompts::OpenFileName(const std::string& filter, const std::string& defaultExt,
                                                        const std::string& initialName) {
    QFileDialog dialog(owner_);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Only one existing file can be chosen; the first selected is returned.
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
    // Any name is accepted, a new one too; the default suffix is added when the user types none.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QtNameFilters(filter));
    dialog.setDefaultSuffix(Text(defaultExt));
    if (!initialName.empty()) dialog.selectFile(Text(initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

}  // namespace duvra::ui
