#include "velkor/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "velkor/model/Error.h"

namespace velkor {

namespace {
// Writes through a symbolic link to the file it names, as an in-place write would.
std::string ResolveTarget(const std::string& target) {
    char resolved[PATH_MAX];
    struct stat st{};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(target.c_str(), resolved))
        return resolved;
    return target;
}

std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void AtomicFileWriter::Open(const std::string& target) {
    Discard();
    // The system reads the path up to its first NUL: the rest would silently name another file.
    shownName_.assign(target.c_str());
    if (target.find('\0') != std::string::npos) RaiseSystemError(EINVAL, shownName_);
    target_ = ResolveTarget(target);
    if (target_.empty()) RaiseSystemError(ENOENT, shownName_);
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st{};
    if (::stat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) RaiseSystemError(EISDIR, shownName_);
        // A file the user may not write must not be replaced behind his back.
        if (::access(target_.c_str(), W_OK) != 0) RaiseSystemError(errno, shownName_);
        if (!S_ISREG(st.st_mode)) {
            // A device or pipe is written in place: renaming over it would replace the node itself.
            do {
                fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            } while (fd_ < 0 && errno == EINTR);
            if (fd_ < 0) RaiseSystemError(errno, shownName_);
            buffer_.reserve(kFlushAt + 4096);
            written_ = 0;
            return;
        }
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    const std::string dir = DirectoryOf(target_);
    const std::string base = FileNameOf(target_);
    std::random_device seed;
    std::mt19937 rng(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = dir + "/." + base + ".tmp" + std::to_string(rng() % 1000000);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        int err = errno;
        temp_.clear();
        RaiseSystemError(err, shownName_);
    }
    if (keepMode) (void)::fchmod(fd_, mode);
    buffer_.reserve(kFlushAt + 4096);
    written_ = 0;
}

void AtomicFileWriter::Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseSystemError(errno, shownName_);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void AtomicFileWriter::Commit() {
    Flush();
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) RaiseSystemError(errno, shownName_);
    int fd = fd_;
    fd_ = -1;
    if (temp_.empty()) {  // written in place
        if (::close(fd) != 0) RaiseSystemError(errno, shownName_);
        std::string().swap(buffer_);
        return;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        temp_.clear();
        RaiseSystemError(err, shownName_);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        temp_.clear();
        RaiseSystemError(err, shownName_);
    }
    temp_.clear();
    std::string().swap(buffer_);
}

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    std::string().swap(buffer_);
}

}  // namespace velkor
