// The HTML conversion log of a job: one line per step and per reported change, each written to the file at once
// so that the page on disk is complete up to the last line even while a job runs. The file stays open from one
// line to the next (a job may log tens of thousands of changes, and opening it for each was a good part of a
// conversion's time) and is closed with the footer, by Start and with the log. Writing never fails for the
// caller: a line that cannot be written is lost silently. The page is UTF-8: each line is kept where it is valid
// UTF-8 and read as Windows-1252 where not (the program's own messages, 8-bit map text).
#pragma once

#include <string>
#include <string_view>

namespace duvra {

class ConversionLog {
public:
    explicit ConversionLog(std::string path) : path_(std::move(path)) {}
    ~ConversionLog() { Close(); }
    ConversionLog(const ConversionLog&) = delete;
    ConversionLog& operator=(const ConversionLog&) = delete;

    const std::string& LogPath() const noexcept { return path_; }

    // Appends text (as UTF-8), "<br>" and CR LF to the file (created when missing); every failure is ignored.
    static void AppendHtmlLine(const std::string& path, std::string_view text) noexcept;
    // The same through the file kept open; opened (created when missing) again when a line finds it closed.
    void WriteLog(std::string_view text) const noexcept;
    void Close() const noexcept;

    // Closes and deletes the old log, writes the header with its title and the "Date/time: " line.
    void Start(std::string_view dateTime) const noexcept;
    // A step line: the status text in bold.
    void WriteStep(std::string_view statusText) const noexcept;
    // A notice of a library operation; kind -1 (progress only) writes nothing.
    void WriteNotice(int kind, std::string_view text) const noexcept;
    // Writes the footer and closes the file.
    void WriteFooter() const noexcept;

    // Texts from maps and projects go into the page as text, never as markup.
    static std::string HtmlEscape(std::string_view text);

    static constexpr std::string_view kTitle = "Duvra ::: - Conversion log";
    static constexpr std::string_view kNoticeIndent = "&nbsp; &nbsp; &nbsp; ";

private:
    std::string path_;
    mutable int fd_ = -1;
};

}  // namespace duvra
