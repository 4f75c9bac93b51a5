// What the conversion job needs of the window (or command line) that runs it: busy state, status and percentage
// display, message boxes, warnings, moving the file list's selection, bringing the window forward.
#pragma once

#include <optional>
#include <string>

#include "duvra/jobs/MessageSink.h"

namespace duvra {

class JobFrontEnd : public MessageSink {
public:
    // While busy only Abort (and View log) respond.
    virtual void SetBusy(bool busy) = 0;

    // The status text (status panel 3).
    virtual void SetStatusText(const std::string& text) = 0;
    virtual std::string StatusText() const = 0;

    // Percentage display: caption prefix, percentage panel and progress bar.
    virtual bool IsForeground() const = 0;
    virtual bool CaptionShowsPercent() const = 0;
    // Rebuilds the caption; 0 shows no percentage.
    virtual void UpdateCaption(int percent) = 0;
    virtual void SetPercentText(const std::string& text) = 0;
    // Values outside 0 to 100 may be refused by throwing; the caller ignores that.
    virtual void SetProgressBar(int value) = 0;

    // Something the user should know that does not stop the job (a list asked for and missing, a log that
    // cannot be written); the job goes on at once.
    virtual void ShowWarning(const std::string& text) = 0;

    // The file list's selection follows the entry being worked on.
    virtual void SelectFirstFile() = 0;
    virtual void SelectNextFile() = 0;

    virtual void BringToFront() = 0;
    virtual void FocusConvert() = 0;
};

// Shows the text (when given) as status text and the percentage (when given); -1 clears the percentage display.
// The caption carries the percentage only while the window is not in front.
void ShowStatus(JobFrontEnd& ui, std::optional<int> percent, std::optional<std::string> text = std::nullopt);

}  // namespace duvra
