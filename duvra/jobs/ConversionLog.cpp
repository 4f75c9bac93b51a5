#include "duvra/jobs/ConversionLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "duvra/LogStyleSheet.h"
#include "duvra/jobs/TextEncoding.h"
#include "velkor/io/AtomicFileWriter.h"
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

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The name a chain of symbolic links ends in, whether or not that name exists.
std::string FollowLinks(std::string name) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st{};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(name.c_str(), target, sizeof target - 1);
        if (n <= 0) break;
        std::string next(target, static_cast<std::size_t>(n));
        name = next.front() == '/' ? next : DirectoryOf(name) + "/" + next;
    }
    return name;
}
}  // namespace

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
        const std::string folder = DirectoryOf(FollowLinks(path));
        return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOENT;
    } catch (...) {
        return 0;
    }
}

std::string ConversionLog::ErrorText(int error) {
    return error == EINVAL ? std::string("Not a regular file") : std::string(std::strerror(error));
}

void ConversionLog::Fail(int error) const noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (failed_) return;
    failed_ = true;
    try {
        if (WriteFailed) WriteFailed(ErrorText(error));
    } catch (...) {
    }
}

// One call per line where it can, so that a reader never sees half a line's markup.
void ConversionLog::Write(std::string_view bytes) const noexcept {
    if (fd_ < 0) return;
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
            return;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

void ConversionLog::WriteLog(std::string_view text) const noexcept {
    if (fd_ < 0) return;
    try {
        std::string line = textencoding::ToUtf8(text);
        line.append("<br>\r\n");
        Write(line);
    } catch (...) {
        // Out of memory for one line: the line is lost, the job goes on.
    }
}

void ConversionLog::Close() const noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void ConversionLog::Start(std::string_view dateTime) const noexcept {
    Close();
    started_ = false;
    failed_ = false;
    if (const int error = TargetError(path_)) {
        Fail(error);
        return;
    }
    // Opened through a link, never unlinked: the name the user gave stays what it was. Never waits on a pipe
    // put there since the test above.
    int fd;
    do {
        fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        Fail(errno);
        return;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(EINVAL);
        return;
    }
    (void)::fcntl(fd, F_SETFL, 0);
    fd_ = fd;
    started_ = true;
    try {
        std::string header(kHeader);
        velkor::text::ReplaceAll(header, "[title]", kTitle);
        WriteLog(header);
        WriteLog(std::string("Date/time: ").append(dateTime));
        if (!failed_) ProvideStyleSheet(DirectoryOf(path_));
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

void ConversionLog::WriteWarning(std::string_view text) const noexcept {
    try {
        WriteLog("<b>Warning: " + HtmlEscape(text) + "</b>");
    } catch (...) {
    }
}

void ConversionLog::WriteSection(std::string_view text) const noexcept {
    if (fd_ < 0) return;
    try {
        WriteLog("<br><hr size=1>");
        bool heading = true;
        while (!text.empty()) {
            const auto end = std::min(text.find('\n'), text.size());
            std::string_view line = text.substr(0, end);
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
    } catch (...) {
    }
}

void ConversionLog::WriteFooter() const noexcept {
    Write("</body>\r\n</html>\r\n");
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

void ConversionLog::ProvideStyleSheet(const std::string& folder) noexcept {
    try {
        const std::string path =
            (folder.empty() || folder.back() == '/' ? folder : folder + "/") + std::string(kStyleSheetName);
        struct stat st{};
        if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return;
        velkor::AtomicFileWriter writer;
        writer.Open(path);
        writer.Write(generated::kLogStyleSheet);
        writer.Commit();
    } catch (...) {
    }
}

}  // namespace duvra
