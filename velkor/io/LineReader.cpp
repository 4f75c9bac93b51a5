#include "velkor/io/LineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "velkor/model/Error.h"

namespace velkor {

namespace {
constexpr std::size_t kBlockSize = std::size_t{1} << 20;

int OpenForReading(const std::string& path) {
    // The system reads the path up to its first NUL: the rest would silently name another file.
    if (path.find('\0') != std::string::npos) RaiseSystemError(EINVAL, path.c_str());
    int fd;
    do {
        // Not blocking, so that a pipe without a writer is refused below instead of waited for.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) RaiseSystemError(errno, path);
    struct stat st{};
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    // Only a regular file reads the same twice and ends: a pipe or a device may do neither.
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    if (err) {
        ::close(fd);
        RaiseSystemError(err, path);
    }
    return fd;
}

std::size_t ReadSome(int fd, char* into, std::size_t size, const std::string& path) {
    for (;;) {
        ssize_t n = ::read(fd, into, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) RaiseSystemError(errno, path);
    }
}
}  // namespace

void LineReader::Open(const std::string& path) {
    Close();
    fd_ = OpenForReading(path);
    path_ = path;
    struct stat st{};
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : 0;
    // A small file needs no large block; one byte more than its size lets the first read see its end.
    const auto wanted = static_cast<std::size_t>(std::clamp<std::int64_t>(size_ + 1, 4096, kBlockSize));
    buffer_.resize(wanted);
    pos_ = len_ = 0;
    filled_ = 0;
    eof_ = false;
}

void LineReader::Seek(std::int64_t offset) {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) RaiseSystemError(errno, path_);
    pos_ = len_ = 0;
    filled_ = offset;
    eof_ = false;
}

void LineReader::Close() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
    std::vector<char>().swap(buffer_);
    pos_ = len_ = 0;
    filled_ = 0;
    eof_ = false;
}

bool LineReader::Fill() {
    if (eof_ || fd_ < 0) return false;
    pos_ = 0;
    len_ = ReadSome(fd_, buffer_.data(), buffer_.size(), path_);
    filled_ += static_cast<std::int64_t>(len_);
    if (len_ == 0) eof_ = true;
    return len_ > 0;
}

bool LineReader::AtEnd() { return pos_ == len_ && !Fill(); }

bool LineReader::ReadLine(LineBreak kind, std::string& line) {
    line.clear();
    if (AtEnd()) return false;
    const char stop = kind == LineBreak::Lf ? '\n' : '\r';
    for (;;) {
        const char* begin = buffer_.data() + pos_;
        const auto* hit = static_cast<const char*>(std::memchr(begin, stop, len_ - pos_));
        if (hit) {
            line.append(begin, static_cast<std::size_t>(hit - begin));
            pos_ = static_cast<std::size_t>(hit - buffer_.data()) + 1;
            // An LF right after the CR belongs to the break.
            if (stop == '\r' && (pos_ < len_ || Fill()) && buffer_[pos_] == '\n') ++pos_;
            return true;
        }
        line.append(begin, len_ - pos_);
        pos_ = len_;
        if (!Fill()) return true;  // the end of the file ends the line
    }
}

LineBreak LineReader::Detect(const std::string& path) {
    int fd = OpenForReading(path);
    std::vector<char> block(64 * 1024);
    LineBreak kind = LineBreak::None;
    bool pendingCr = false;
    try {
        for (;;) {
            std::size_t n = ReadSome(fd, block.data(), block.size(), path);
            if (n == 0) {
                if (pendingCr) kind = LineBreak::Cr;  // a CR that is the last byte
                break;
            }
            if (pendingCr) {
                kind = block[0] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
                break;
            }
            std::size_t i = 0;
            while (i < n && block[i] != '\r' && block[i] != '\n') ++i;
            if (i == n) continue;
            if (block[i] == '\n') {
                kind = LineBreak::Lf;
                break;
            }
            if (i + 1 < n) {
                kind = block[i + 1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
                break;
            }
            pendingCr = true;
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return kind;
}

}  // namespace velkor
