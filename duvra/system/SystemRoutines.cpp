/*
 * Small system routines over POSIX calls and Qt: testing whether a file exists, opening a regular
 * file for reading with the cause of any failure, formatting a size in kilobytes, and handing a
 * path to the desktop's opener. ShellOpen returns whether the opener started. On Linux, a failure
 * that shows only in the opener's exit status is reported later through laterFailure.
 */
#include "duvra/system/SystemRoutines.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>

#include "duvra/messages/ProgramMessages.h"
#include "duvra/text/NumberText.h"

namespace duvra::osroutines {

namespace {

bool StartOpener(const std::string& path, std::function<void()> laterFailure) {
    const QString target = QString::fromLocal8Bit(path);
#if defined(_WIN32)
    (void)laterFailure;
    // The empty argument is start's window title, so a quoted target is not taken for the title.
    return QProcess::startDetached(QStringLiteral("cmd"),
                                   {QStringLiteral("/c"), QStringLiteral("start"), QString(), target});
#elif defined(__APPLE__)
    (void)laterFailure;
    return QProcess::startDetached(QStringLiteral("open"), {target});
#else
    // xdg-open starts even where no program handles the document, and only its exit status tells: it is
    // watched, not waited for. It has no parent, so that ending the program never kills a browser that
    // xdg-open still runs in the foreground.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({target});
    opener->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, laterFailure = std::move(laterFailure)](int exitCode, QProcess::ExitStatus status) {
                         // A crash or a nonzero exit counts as failure, and the process object
                         // deletes itself once finished either way.
                         if ((status != QProcess::NormalExit || exitCode != 0) && laterFailure) laterFailure();
                         opener->deleteLater();
                     });
    opener->start();
    if (opener->waitForStarted()) return true;
    // The process did not start, so it is freed here.
    delete opener;
    return false;
#endif
}

}  // namespace

bool FileExists(const std::string& path) noexcept {
    if (path.empty()) return false;
    std::error_code ec;
    // Any filesystem error counts as absent.
    return std::filesystem::exists(std::filesystem::path(path), ec) && !ec;
}

ReadFileHandle OpenFileForReading(const std::string& path, std::error_code& why) noexcept {
    why.clear();
    // c_str would end the path at the NUL and open a different name.
    if (path.find('\0') != std::string::npos) {
        why.assign(EINVAL, std::generic_category());
        return nullptr;
    }
    int fd;
    do {
        // O_NONBLOCK keeps the open from blocking on a FIFO; files that are not regular are
        // refused below.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        why.assign(errno, std::generic_category());
        return nullptr;
    }
    struct stat st{};
    int err = ::fstat(fd, &st) != 0 ? errno : 0;
    // Only regular files pass: a directory gives EISDIR, and any other kind gives EINVAL.
    if (!err && !S_ISREG(st.st_mode)) err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    std::FILE* file = err ? nullptr : ::fdopen(fd, "rb");
    if (!file) {
        // No FILE owns the descriptor yet, so it is closed here.
        if (!err) err = errno;
        ::close(fd);
        why.assign(err, std::generic_category());
    }
    return ReadFileHandle(file);
}

std::string FormatFileSize(double bytes, const numbertext::NumberFormat& format) {
    if (!(bytes >= 1024)) return "1KB";                 // NaN too
    // 1536 bytes is 1.5 kilobytes and shows as 2KB.
    const double kilobytes = std::round(bytes / 1024);  // a half goes up
    constexpr double kLargest = 9.0e18;                 // beyond any file, still inside 64 bits
    // Clamping keeps the conversion in range for huge values and for infinity.
    const auto whole = static_cast<std::int64_t>(kilobytes < kLargest ? kilobytes : kLargest);
    return numbertext::FormatGrouped(whole, format) + "KB";
}

bool ShellOpen(const std::string& path, std::function<void()> laterFailure) {
    return StartOpener(path, std::move(laterFailure));
}

}  // namespace duvra::osroutines
