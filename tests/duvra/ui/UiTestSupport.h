// Helpers of the desktop program's tests: a window on a memory settings store and a temporary program
// folder, with message boxes and file dialogs answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "duvra/system/SystemRoutines.h"
#include "duvra/ui/ProgramFolder.h"
#include "duvra/ui/ConversionController.h"
#include "duvra/ui/ValueLabel.h"
#include "duvra/ui/MainWindow.h"
#include "support/TestSupport.h"

namespace uitest {

// The control under root with this object name, as a user's tool finds it; a missing one fails the test
// (the exception is reported as the test's failure).
template <typename Control>
Control* Find(const QObject& root, const char* objectName) {
    auto* found = root.findChild<Control*>(QString::fromLatin1(objectName));
    if (!found) throw std::runtime_error(std::string("no control named ") + objectName);
    return found;
}

struct Shown {
    std::string text;
    duvra::MessageStyle style;
    std::string caption;
    int openBeneath = 0;  // boxes still open (shown, not yet answered or closed) when this one was shown
    bool closed = false;  // closed by the program while it was open
};

// Answers questions from queues; an empty queue answers as a user closing the box would (Cancel, or the
// only button) and cancels a file dialog. Records everything asked.
class ScriptedPrompts final : public duvra::ui::Prompts {
public:
    std::deque<duvra::MessageAnswer> answers;
    std::deque<std::optional<std::string>> files;
    std::vector<Shown> shown;
    std::vector<std::string> dialogFilters;
    std::vector<std::string> dialogInitialNames;
    std::function<void()> onMessage;  // runs while a message is "shown"
    // Runs while one of the program's dialogs is "shown", and gives its result; without it the dialog is
    // closed as its close button would.
    std::function<int(QDialog&)> onDialog;
    std::vector<std::string> dialogs;  // the object names of the dialogs shown
    std::vector<std::string> opened;   // paths handed to the desktop's "open"
    bool desktopOpens = true;          // what the desktop answers
    bool platformOpener = false;       // hand them to the platform's opener program instead

    bool OpenDocument(const std::string& path, std::function<void()> laterFailure) override {
        if (platformOpener) return Prompts::OpenDocument(path, std::move(laterFailure));
        opened.push_back(path);
        return desktopOpens;
    }
    duvra::MessageAnswer ShowMessageBox(const std::string& text, duvra::MessageStyle style, const std::string& caption) override {
        int beneath = 0;
        for (const std::size_t i : open_) beneath += shown[i].closed ? 0 : 1;
        shown.push_back({text, style, caption, beneath, false});
        open_.push_back(shown.size() - 1);
        if (onMessage) onMessage();
        open_.pop_back();
        if (!answers.empty()) {
            const auto a = answers.front();
            answers.pop_front();
            return a;
        }
        if (style.buttons == duvra::MessageButtons::Ok) return duvra::MessageAnswer::Ok;
        if (style.buttons == duvra::MessageButtons::YesNo) return duvra::MessageAnswer::No;
        return duvra::MessageAnswer::Cancel;
    }
    std::optional<std::string> OpenFileName(const std::string& filter, const std::string&,
                                            const std::string& initial) override {
        return Next(filter, initial);
    }
    std::optional<std::string> SaveFileName(const std::string& filter, const std::string&,
                                            const std::string& initial) override {
        return Next(filter, initial);
    }
    void CloseMessageBoxes(const std::string& text) override {
        for (const std::size_t i : open_)
            if (shown[i].text == text) shown[i].closed = true;
    }
    int RunDialog(QDialog& dialog) override {
        dialogs.push_back(dialog.objectName().toStdString());
        if (onDialog) return onDialog(dialog);
        dialog.reject();
        return QDialog::Rejected;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& s : shown) t.push_back(s.text);
        return t;
    }

private:
    std::vector<std::size_t> open_;  // of shown: the boxes "open" now, innermost last
    std::optional<std::string> Next(const std::string& filter, const std::string& initial) {
        dialogFilters.push_back(filter);
        dialogInitialNames.push_back(initial);
        if (files.empty()) return std::nullopt;
        auto f = files.front();
        files.pop_front();
        return f;
    }
};

// A main window as the program opens it, on test doubles.
struct Window {
    testsupport::TempDir dir;
    std::shared_ptr<duvra::MemorySettingsStore> settings = std::make_shared<duvra::MemorySettingsStore>();
    std::shared_ptr<ScriptedPrompts> prompts = std::make_shared<ScriptedPrompts>();
    std::string folder = (dir.path() / "program").string();
    std::vector<std::string>& opened = prompts->opened;  // paths handed to the desktop's "open"
    std::unique_ptr<duvra::ui::MainWindow> w;

    explicit Window(bool load = true) {
        duvra::ui::PrepareProgramFolder(folder);
        w = std::make_unique<duvra::ui::MainWindow>(settings, prompts, folder);
        if (load) w->Load();
    }
    ~Window() {
        w.reset();
    }

    // A small valid map file in the test folder.
    std::string Map(const std::string& name) const {
        return dir.Write(name, "{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"info_player_deathmatch\"\n}\n");
    }
    template <typename Control>
    Control* Find(const char* objectName) const {
        return uitest::Find<Control>(*w, objectName);
    }
    int Rows() const { return w->FileList().topLevelItemCount(); }
    std::string RowText(int i) const { return w->FileList().topLevelItem(i)->text(0).toStdString(); }
    std::string Caption() const { return w->windowTitle().toStdString(); }
};

// A map large enough that loading it passes the library's input processing many times (for Abort).
inline std::string LargeMap(const testsupport::TempDir& dir) {
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    for (int i = 0; i < 3000; ++i) {
        const std::string x = std::to_string(i * 8);
        text += "{\n( " + x + " 0 64 ) ( 64 0 64 ) ( 0 64 64 ) T 0 0 0 0.5 0.5 0 0 0\n( " + x +
                " 0 0 ) ( 0 64 0 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) T 0 0 0 0.5 0.5 0 0 0\n}\n";
    }
    return dir.Write("large.map", text + "}\n");
}

// Runs the window's events until the work it started last (a conversion, a map load for Properties) has
// ended and the window has shown its outcome; returns at once when nothing runs.
inline void WaitForWork(duvra::ui::MainWindow& window) {
    if (!window.Conversion().Running()) return;
    QEventLoop loop;
    QObject::connect(&window.Conversion(), &duvra::ui::ConversionController::Finished, &loop, &QEventLoop::quit);
    loop.exec();
}

inline std::unique_ptr<QMimeData> FileList(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
    data->setUrls(urls);
    return data;
}

}  // namespace uitest
