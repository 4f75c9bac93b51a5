#include "velkor/io/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>

#include "velkor/model/Error.h"

namespace velkor {

namespace {
std::string DirectoryOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes through a symbolic link to the file it names, as an in-place write would; a link to a name that does
// not exist yet makes that name.
std::string ResolveTarget(const std::string& target) {
    char resolved[PATH_MAX];
    struct stat st{};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    if (::realpath(target.c_str(), resolved)) return resolved;
    return AtomicFileWriter::FollowLinks(target);
}

// Room kept in a new file's name for ".", ".tmp", the process id (an int), "-" and the number.
constexpr std::size_t kNewNameExtra = 1 + 4 + 10 + 1 + 6;

// Renames from to to unless to exists; 0 or the system's error (EEXIST when a file is there).
int RenameNoReplace(const char* from, const char* to) noexcept {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    // Where the file system lacks that rename: a hard link is refused where a file is, then the new name goes.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK) return errno;
    // No hard links either: the test and the rename are apart, the best such a file system allows.
    struct stat st{};
    if (::lstat(to, &st) == 0) return EEXIST;
    return ::rename(from, to) == 0 ? 0 : errno;
}

// Removes the new files that writers of processes no longer running left beside a target (a hard kill leaves
// them, however large): those named prefix, a process id, "-" and a number. A running process's stay, and so
// do this one's and any whose process cannot be told.
void RemoveLeftovers(const std::string& dir, std::string_view prefix) noexcept {
    DIR* folder = ::opendir(dir.c_str());
    if (!folder) return;
    while (const dirent* entry = ::readdir(folder)) {
        std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) continue;
        name.remove_prefix(prefix.size());
        long pid = 0;
        const auto [dash, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (ec != std::errc() || pid <= 0 || dash == name.data() + name.size() || *dash != '-') continue;
        const std::string_view number(dash + 1, static_cast<std::size_t>(name.data() + name.size() - dash - 1));
        if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) continue;
        if (pid == ::getpid() || pid > INT_MAX) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st{};
        if (::fstatat(::dirfd(folder), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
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
    const std::string leftovers = NewFilePrefix(target_);
    RemoveLeftovers(dir, FileNameOf(leftovers));
    // The process id keeps the name apart from another process's new file, which a signal handler of this
    // one must never remove.
    const std::string prefix = leftovers + std::to_string(::getpid()) + "-";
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
    if (fd_ < 0) {
        // The new file is made in the folder: where the folder refuses it, the folder is what to name.
        const bool folderFault = err == EACCES || err == EPERM || err == EROFS;
        RaiseSystemError(err, folderFault ? DirectoryOf(target_) : shownName_);
    }
    if (found.exists) (void)::fchmod(fd_, found.mode);
    buffer_.reserve(kFlushAt + 4096);
    written_ = 0;
}

void AtomicFileWriter::CheckTarget(const std::string& target) {
    const std::string shown(target.c_str());
    const Target found = Examine(target, shown);
    if (found.exists && !found.regular) return;
    const std::string dir = DirectoryOf(found.path);
    // The file may be writable where its folder is not, and the new file is made in the folder.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        const int err = errno;
        RaiseSystemError(err, err == EACCES || err == EPERM || err == EROFS ? dir : shown);
    }
}

std::string AtomicFileWriter::FollowLinks(std::string name) {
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

std::string AtomicFileWriter::NewFilePrefix(const std::string& target) {
    const std::string dir = DirectoryOf(target);
    std::string name = FileNameOf(target);
    const long limit = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    const std::size_t nameMax = limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
    // A name near the limit is shortened, never cut inside a UTF-8 character.
    const std::size_t room = nameMax > kNewNameExtra ? nameMax - kNewNameExtra : 1;
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return (dir == "/" ? "/." : dir + "/.") + name + ".tmp";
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
    const int err =
        replaceExisting_ ? (::rename(temp_.c_str(), target_.c_str()) == 0 ? 0 : errno)
                         : RenameNoReplace(temp_.c_str(), target_.c_str());
    if (err != 0) {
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
