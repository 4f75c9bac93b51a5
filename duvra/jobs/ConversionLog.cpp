#include "duvra/jobs/ConversionLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "duvra/jobs/modTextEncoding.h"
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

int OpenForAppending(const std::string& path) noexcept {
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Writes text as UTF-8, "<br>" and CR LF with one call, so that a reader never sees half a line's markup.
void WriteHtmlLine(int fd, std::string_view text) {
    std::string line = modTextEncoding::ToUtf8(text);
    line.append("<br>\r\n");
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}
}  // namespace

void ConversionLog::AppendHtmlLine(const std::string& path, std::string_view text) noexcept {
    try {
        const int fd = OpenForAppending(path);
        if (fd < 0) return;
        WriteHtmlLine(fd, text);
        ::close(fd);
    } catch (...) {
        // Out of memory for one line: the line is lost, the job goes on.
    }
}

void ConversionLog::WriteLog(std::string_view text) const noexcept {
    if (fd_ < 0) fd_ = OpenForAppending(path_);
    if (fd_ < 0) return;
    try {
        WriteHtmlLine(fd_, text);
    } catch (...) {
    }
}

void ConversionLog::Close() const noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ConversionLog::Start(std::string_view dateTime) const noexcept {
    Close();
    ::unlink(path_.c_str());
    try {
        std::string header(kHeader);
        velkor::text::ReplaceAll(header, "[title]", kTitle);
        WriteLog(header);
        WriteLog(std::string("Date/time: ").append(dateTime));
    } catch (...) {
    }
}

void ConversionLog::WriteStep(std::string_view statusText) const noexcept {
    try {
        WriteLog("<b>" + HtmlEscape(statusText) + "</b>");
    } catch (...) {
    }
}

void ConversionLog::WriteNotice(int kind, std::string_view text) const noexcept {
    if (kind == -1) return;
    try {
        if (kind == 0)
            WriteLog("<b>" + HtmlEscape(text) + "</b>");
        else
            WriteLog(std::string(kNoticeIndent) + HtmlEscape(text));
    } catch (...) {
    }
}

void ConversionLog::WriteFooter() const noexcept {
    WriteLog("</body>\r\n</html>");
    Close();
}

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

}  // namespace duvra
