// The HTML conversion log of a job: one line per step and per reported change, appended and closed line by line
// so that the page on disk is complete up to the last line even while a job runs. Writing never fails for the
// caller: a line that cannot be written is lost silently.
#pragma once

#include <string>
#include <string_view>

namespace duvra {

class ConversionLog {
public:
    explicit ConversionLog(std::string path) : path_(std::move(path)) {}

    const std::string& LogPath() const noexcept { return path_; }

    // Appends text, "<br>" and CR LF to the file (created when missing); every failure is ignored.
    static void AppendHtmlLine(const std::string& path, std::string_view text) noexcept;
    void WriteLog(std::string_view text) const noexcept { AppendHtmlLine(path_, text); }

    // Deletes the old log, writes the header with its title and the "Date/time: " line.
    void Start(std::string_view dateTime) const noexcept;
    // A step line: the status text in bold.
    void WriteStep(std::string_view statusText) const noexcept;
    // A notice of a library operation; kind -1 (progress only) writes nothing.
    void WriteNotice(int kind, std::string_view text) const noexcept;
    void WriteFooter() const noexcept;

    // Texts from maps and projects go into the page as text, never as markup.
    static std::string HtmlEscape(std::string_view text);

    static constexpr std::string_view kTitle = "Duvra ::: - Conversion log";
    static constexpr std::string_view kNoticeIndent = "&nbsp; &nbsp; &nbsp; ";

private:
    std::string path_;
};

}  // namespace duvra
