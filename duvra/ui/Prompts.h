// What the desktop program asks of the user and the desktop: message boxes, the open and save dialogs, and
// the desktop's program for a document. The
// program uses DesktopPrompts; tests answer through their own implementation, so nothing waits on a modal
// window.
#pragma once

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "duvra/messages/MessageSink.h"

class QDialog;
class QString;
class QWidget;

namespace duvra::ui {

class Prompts : public MessageSink {
public:
    // filter: pairs of description and pattern joined by "|" ("Map-files (*.map)|*.map|All files (*.*)|*.*").
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> OpenFileName(const std::string& filter, const std::string& defaultExt,
                                                    const std::string& initialName) = 0;
    // As OpenFileName; the dialog itself asks before an existing file is chosen.
    virtual std::optional<std::string> SaveFileName(const std::string& filter, const std::string& defaultExt,
                                                    const std::string& initialName) = 0;
    // Shows one of the program's own dialogs modally and returns its result code (QDialog::Accepted or
    // Rejected).
    virtual int RunDialog(QDialog& dialog);
    // Closes the message boxes still open that show text, as Escape would: a notice that no longer holds
    // ("Application busy..." once the work has ended). Their ShowMessageBox returns as for a closed box.
    // Without boxes of its own (a test, a screenshot run), nothing to close.
    virtual void CloseMessageBoxes(const std::string& text);
    // Opens a document or link with the desktop's program for it; false when that could not be started.
    // Where the desktop tells only later that no program took it, laterFailure runs on this thread's loop.
    virtual bool OpenDocument(const std::string& path, std::function<void()> laterFailure = {});
};

// The desktop's own message boxes and file dialogs, owned by a window.
class DesktopPrompts final : public Prompts {
public:
    explicit DesktopPrompts(QWidget* owner) : owner_(owner) {}
    void Owner(QWidget* owner) { owner_ = owner; }

    duvra::MessageAnswer ShowMessageBox(const std::string& text, duvra::MessageStyle style, const std::string& caption) override;
    std::optional<std::string> OpenFileName(const std::string& filter, const std::string& defaultExt,
                                            const std::string& initialName) override;
    std::optional<std::string> SaveFileName(const std::string& filter, const std::string& defaultExt,
                                            const std::string& initialName) override;
    void CloseMessageBoxes(const std::string& text) override;

private:
    QWidget* owner_;
    // The boxes open now, innermost last.
    std::vector<QPointer<QMessageBox>> open_;
};

// "Desc (*.a)|*.a|All files (*.*)|*.*" as a Qt name filter list: "Desc (*.a);;All files (*)". A pattern of
// "*.*" means every file, also those without an extension.
QString QtNameFilters(const std::string& filter);

}  // namespace duvra::ui
