// The HTML conversion log of a job: one line per step and per reported change. The page is written beside its
// target (through a link, beside the file it names) and takes the target's place only when it is closed, as
// maps are, so that an earlier log survives a log that cannot be written whole (a full disk) or a job that is
// killed. A log that cannot be written never stops the job: the first line lost is told through WriteFailed,
// and no later line is tried. The page is UTF-8, as it declares: each line is kept where it is valid UTF-8 and
// read as Windows-1252 where not (8-bit map text).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "velkor/io/AtomicFileWriter.h"

namespace duvra {

class ConversionLog {
public:
    explicit ConversionLog(std::string path) : path_(std::move(path)) {}
    ~ConversionLog() { Close(); }
    ConversionLog(const ConversionLog&) = delete;
    ConversionLog& operator=(const ConversionLog&) = delete;

    const std::string& LogPath() const noexcept { return path_; }

    // Why no log may be written at path, known before anything is written: EISDIR for a folder, EINVAL for a
    // pipe, a device or anything else that is not a regular file, ENOENT when the folder it would be made in
    // is missing; 0 for a regular file or a missing name in an existing folder. A symbolic link is judged by
    // what it names, as the log is written through it.
    static int TargetError(const std::string& path) noexcept;
    // The reason a log target is refused or a write failed, as the user reads it.
    static std::string ErrorText(int error);

    // Writes the text (as UTF-8), "<br>" and CR LF to the page Start began; nothing once the log failed or was
    // closed.
    void WriteLog(std::string_view text) const noexcept;
    // Puts the page written so far in the target's place; nothing when it failed (the target stays).
    void Close() const noexcept;

    // Begins a new page beside the target (through a link, beside the file it names) with its title and the
    // "Date/time: " line, and writes the page's style sheet beside the target when there is none. A target
    // that TargetError refuses is neither opened nor changed.
    void Start(std::string_view dateTime) const noexcept;
    // A step line: the status text in bold.
    void WriteStep(std::string_view statusText) const noexcept;
    // A notice of a library operation; kind -1 (progress only) writes nothing.
    void WriteNotice(int kind, std::string_view text) const noexcept;
    // "Warning: " and the text, in bold.
    void WriteWarning(std::string_view text) const noexcept;
    // Plain text lines after a rule, the first in bold as their heading; lines indented by spaces are
    // indented on the page.
    void WriteSection(std::string_view text) const noexcept;
    // Writes the footer, which ends the page with "</html>", and closes the file.
    void WriteFooter() const noexcept;

    // Whether the last Start opened the file and every line since reached it.
    bool Written() const noexcept { return started_ && !failed_; }
    // Told once per Start, with ErrorText's reason, when a line cannot be written.
    std::function<void(const std::string& reason)> WriteFailed;

    // Texts from maps and projects go into the page as text, never as markup.
    static std::string HtmlEscape(std::string_view text);

    // The style sheet the page links ("styles.css"), written into folder when no file of that name is there;
    // one there, the user's own or a link, stays. Failures are ignored: the page reads without it.
    static void ProvideStyleSheet(const std::string& folder) noexcept;

    static constexpr std::string_view kTitle = "Duvra ::: - Conversion log";
    static constexpr std::string_view kNoticeIndent = "&nbsp; &nbsp; &nbsp; ";
    static constexpr std::string_view kStyleSheetName = "styles.css";

private:
    void Write(std::string_view bytes) const noexcept;
    void Fail(int error) const noexcept;

    std::string path_;
    mutable velkor::AtomicFileWriter page_;
    mutable bool started_ = false;
    mutable bool failed_ = false;
};

}  // namespace duvra
