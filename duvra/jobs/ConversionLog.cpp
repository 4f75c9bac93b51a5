/*
 * Writes the job's log as one HTML page through an atomic file writer. Start checks the target
 * path, opens the page, writes the header and the date, and puts a style sheet beside it. WriteLog
 * and the methods built on it escape text and append lines, and WriteFooter closes the HTML and
 * commits the page through Close. Every writer is noexcept: a failure discards the page, so the
 * target keeps its old content, and only the first failure after Start reaches WriteFailed.
 */
#include "duvra/jobs/ConversionLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <climits>
#include <cstring>

#include "duvra/LogStyleSheet.h"
#include "duvra/text/TextEncoding.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/model/Error.h"
#include "velkor/model/KeyedCollection.h"

namespace duvra {

namespace {
constexpr std::string_view kHeader =
    "<!doctype html public \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<title>[title]</title>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
    "<link rel=\"STYLESHEET\" type=\"text/css\" href=\"styles.css\">\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<h1>[title]</h1>\r\n";

// Examples: "/logs/run.html" gives "/logs", "/run.html" gives "/", and "run.html" gives ".".
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Returns an errno value that already tells why the log cannot be written, or 0 when writing
// should simply be tried. For example, a folder gives EISDIR and a FIFO gives EINVAL, which
// ErrorText shows as "Not a regular file".
int ConversionLog::TargetError(const std::string& path) noexcept {
    if (path.empty()) return ENOENT;
    if (path.find('\0') != std::string::npos) return EINVAL;
    try {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return EISDIR;
            return S_ISREG(st.st_mode) ? 0 : EINVAL;
        }
        if (errno == ENOTDIR) return ENOENT;  // a file where a folder of the path should be
        if (errno != ENOENT) return 0;        // anything else is found out by writing
        // A missing name, or a link to one: the file is made in the folder of the name the links end in.
        const std::string folder = DirectoryOf(velkor::AtomicFileWriter::FollowLinks(path));
        // The folder that would hold the new file must exist and be a folder; otherwise the name
        // is reported as missing.
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOENT;
    } catch (const std::exception&) {
        // If following the links throws, no verdict is given here and the write itself decides.
        return 0;
    }
}

std::string ConversionLog::ErrorText(int error) {
    return error == EINVAL ? std::string("Not a regular file") : std::string(std::strerror(error));
}

// The page is discarded on every failure, but the handler hears only the first failure until Start
// clears failed_.
void ConversionLog::Fail(int error) const noexcept {
    page_.Discard();  // the target keeps what it held
    if (failed_) return;
    failed_ = true;
    try {
        if (WriteFailed) WriteFailed(ErrorText(error));
    } catch (...) {  // the front end's handler: whatever it throws stays there
    }
}

void ConversionLog::Write(std::string_view bytes) const noexcept {
    if (!page_.IsOpen()) return;
    try {
        page_.Write(bytes);
    } catch (const velkor::Error& e) {
        // A library error without a positive number has no errno to show, so it is reported as an
        // I/O error.
        Fail(e.Number() > 0 ? e.Number() : EIO);
    } catch (const std::exception&) {
        Fail(ENOMEM);
    }
}

void ConversionLog::WriteLog(std::string_view text) const noexcept {
    if (!page_.IsOpen()) return;
    try {
        std::string line = textencoding::ToUtf8(text);
        line.append("<br>\r\n");
        Write(line);
    } catch (const std::exception&) {
        // Out of memory for one line: the line is lost, the job goes on.
    }
}

void ConversionLog::Close() const noexcept {
    if (!page_.IsOpen()) return;
    try {
        page_.Commit();
    } catch (const velkor::Error& e) {
        Fail(e.Number() > 0 ? e.Number() : EIO);
    } catch (const std::exception&) {
        Fail(EIO);
    }
}

void ConversionLog::Start(std::string_view dateTime) const noexcept {
    // A page still open from an earlier run is committed before the flags are reset for this run.
    Close();
    started_ = false;
    failed_ = false;
    if (const int error = TargetError(path_)) {
        Fail(error);
        return;
    }
    try {
        page_.Open(path_);
    } catch (const velkor::Error& e) {
        Fail(e.Number() > 0 ? e.Number() : EIO);
        return;
    } catch (const std::exception&) {
        Fail(ENOMEM);
        return;
    }
    started_ = true;
    try {
        std::string header(kHeader);
        velkor::text::ReplaceAll(header, "[title]", kTitle);
        WriteLog(header);
        WriteLog(std::string("Date/time: ").append(dateTime));
        // The style sheet is only provided when the header and date were written without a
        // failure.
        if (!failed_) ProvideStyleSheet(DirectoryOf(path_));
    } catch (const std::exception&) {
    }
}

void ConversionLog::WriteStep(std::string_view statusText) const noexcept {
    try {
        WriteLog("<b>" + HtmlEscape(statusText) + "</b>");
    } catch (const std::exception&) {
    }
}

// A kind of -1 writes nothing, 0 writes bold, and any other kind writes behind the notice indent.
void ConversionLog::WriteNotice(int kind, std::string_view text) const noexcept {
    if (kind == -1) return;
    try {
        if (kind == 0)
            WriteLog("<b>" + HtmlEscape(text) + "</b>");
        else
            WriteLog(std::string(kNoticeIndent) + HtmlEscape(text));
    } catch (const std::exception&) {
    }
}

void ConversionLog::WriteWarning(std::string_view text) const noexcept {
    try {
        WriteLog("<b>Warning: " + HtmlEscape(text) + "</b>");
    } catch (const std::exception&) {
    }
}

// The first line becomes a bold heading, and a line with leading spaces gets the notice indent in
// place of those spaces. For example, "Merge\n  2 keys renamed\nend" gives a bold "Merge", an
// indented "2 keys renamed" and a plain "end". A line of spaces only is written as it stands.
void ConversionLog::WriteSection(std::string_view text) const noexcept {
    if (!page_.IsOpen()) return;
    try {
        WriteLog("<br><hr size=1>");
        bool heading = true;
        while (!text.empty()) {
            const auto end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
            // The min keeps a last line that has no newline from stepping past the end.
            text.remove_prefix(std::min(end + 1, text.size()));
            if (heading) {
                WriteLog("<b>" + HtmlEscape(line) + "</b>");
                heading = false;
            } else if (const auto start = line.find_first_not_of(' '); start != 0 && start != std::string_view::npos) {
                WriteLog(std::string(kNoticeIndent) + HtmlEscape(line.substr(start)));
            } else {
                WriteLog(HtmlEscape(line));
            }
        }
    } catch (const std::exception&) {
    }
}

void ConversionLog::WriteFooter() const noexcept {
    Write("</body>\r\n</html>\r\n");
    Close();
}

// Only & < > and the double quote are replaced; every other byte, UTF-8 sequences included, passes
// through unchanged.
std::string ConversionLog::HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

void ConversionLog::ProvideStyleSheet(const std::string& folder) noexcept {
    try {
        const std::string path =
            (folder.empty() || folder.back() == '/' ? folder : folder + "/") + std::string(kStyleSheetName);
        struct stat st{};
        // The sheet is written only when nothing, not even a dangling link, is at the path. An
        // existing sheet is kept, and any stat error other than ENOENT also skips the write.
        if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return;
        velkor::AtomicFileWriter writer;
        writer.Open(path);
        writer.Write(generated::kLogStyleSheet);
        writer.Commit();
    } catch (const std::exception&) {
    }
}

}  // namespace duvra
