#include "velkor/io/AtomicFileWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

// What Open finds at the target's path; raises what makes it unwritable.
struct Target {
    std::string path;  // a symbolic link resolved
    bool exists = false;
    bool regular = false;
    mode_t mode = 0666;
};

// Errors name the target as the caller gave it (shown), not the link's target or the new file.
Target Examine(const std::string& given, const std::string& shown) {
    // The system reads the path up to its first NUL: the rest would silently name another file.
    if (given.find('\0') != std::string::npos) RaiseSystemError(EINVAL, shown);
    Target target;
    target.path = ResolveTarget(given);
    if (target.path.empty()) RaiseSystemError(ENOENT, shown);
    struct stat st{};
    if (::stat(target.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) RaiseSystemError(EISDIR, shown);
        // A file the user may not write must not be replaced behind his back.
        if (::access(target.path.c_str(), W_OK) != 0) RaiseSystemError(errno, shown);
        target.exists = true;
        target.regular = S_ISREG(st.st_mode);
        target.mode = st.st_mode & 07777;
    }
    return target;
}

// The new files of the writers of this process, for a signal handler that ends the program: plain bytes in
// fixed slots, each claimed and released through an atomic state, so that the handler needs no lock.
static_assert(std::atomic<int>::is_always_lock_free);
constexpr int kFree = 0, kFilling = 1, kHeld = 2, kRemoving = 3;
struct PendingFile {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
PendingFile pendingFiles[32];

// The slot now naming path, or -1 when none is free (the file is then left behind by a hard stop only).
int HoldPending(const std::string& path) noexcept {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < static_cast<int>(std::size(pendingFiles)); ++i) {
        int expected = kFree;
        if (pendingFiles[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
            std::memcpy(pendingFiles[i].path, path.c_str(), path.size() + 1);
            pendingFiles[i].state.store(kHeld, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void ReleasePending(int slot) noexcept {
    if (slot < 0) return;
    // A slot a handler is removing stays taken: the program ends with that handler.
    int expected = kHeld;
    pendingFiles[slot].state.compare_exchange_strong(expected, kFree, std::memory_order_release);
}
}  // namespace

void AtomicFileWriter::Open(const std::string& target) {
    Discard();
    shownName_.assign(target.c_str());
    const Target found = Examine(target, shownName_);
    target_ = found.path;
    finished_ = false;
    if (found.exists && !found.regular) {
        // A device or pipe is written in place: renaming over it would replace the node itself.
        do {
            fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        } while (fd_ < 0 && errno == EINTR);
        if (fd_ < 0) RaiseSystemError(errno, shownName_);
        buffer_.reserve(kFlushAt + 4096);
        written_ = 0;
        return;
    }
    const std::string dir = DirectoryOf(target_);
    // The process id keeps the name apart from another process's new file, which a signal handler of this
    // one must never remove.
    const std::string prefix = dir + "/." + FileNameOf(target_) + ".tmp" + std::to_string(::getpid()) + "-";
    std::random_device seed;
    std::mt19937 rng(seed());
    int err = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = prefix + std::to_string(rng() % 1000000);
        // Known to the signal handler before it exists: a stop between the two would leave it behind.
        pendingSlot_ = HoldPending(temp_);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) break;
        err = errno;
        ForgetTemp();
        if (err != EEXIST) break;
    }
    if (fd_ < 0) RaiseSystemError(err, shownName_);
    if (found.exists) (void)::fchmod(fd_, found.mode);
    buffer_.reserve(kFlushAt + 4096);
    written_ = 0;
}

void AtomicFileWriter::CheckTarget(const std::string& target) {
    const std::string shown(target.c_str());
    const Target found = Examine(target, shown);
    if (found.exists && !found.regular) return;
    const std::string dir = DirectoryOf(found.path);
    if (::access(dir.c_str(), W_OK | X_OK) != 0) RaiseSystemError(errno, shown);
}

void AtomicFileWriter::RemoveNewFiles() noexcept {
    for (PendingFile& file : pendingFiles) {
        int expected = kHeld;
        if (file.state.compare_exchange_strong(expected, kRemoving, std::memory_order_acquire)) ::unlink(file.path);
    }
}

void AtomicFileWriter::ForgetTemp() noexcept {
    ReleasePending(pendingSlot_);
    pendingSlot_ = -1;
    temp_.clear();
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

void AtomicFileWriter::Finish() {
    if (finished_) return;
    try {
        Flush();
        if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) RaiseSystemError(errno, shownName_);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) RaiseSystemError(errno, shownName_);
    } catch (...) {
        Discard();
        throw;
    }
    finished_ = true;
    std::string().swap(buffer_);
}

void AtomicFileWriter::Commit() {
    Finish();
    finished_ = false;
    if (temp_.empty()) return;  // written in place
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp_.c_str());
        ForgetTemp();
        RaiseSystemError(err, shownName_);
    }
    ForgetTemp();
}

void AtomicFileWriter::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    finished_ = false;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    ForgetTemp();
    std::string().swap(buffer_);
}

}  // namespace velkor
