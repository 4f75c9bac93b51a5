/*
 * Implements the shared test helpers declared in TestSupport.h. These are temporary folders,
 * whole-file reads and writes, capture of a library error, running a function in a forked child
 * without the rights that let root bypass file modes, character device nodes, locating the real
 * map collections, and running the command line tool through the shell. The child and its parent
 * talk over a pipe, with a one-byte marker ahead of the payload. RunCli keeps the tool's output in
 * files inside a TempDir, so the folder must outlive the reads of those files.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    // The process id keeps parallel test processes apart, and the random number keeps several
    // folders within one process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("velkor-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have removed its own rights to the folder, and remove_all could not enter it
    // then. The error code keeps a failure from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    auto p = path_ / name;
    // The name may hold subfolders, such as "maps/a.map"; they are made first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
    return p.string();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WithBreaks(const std::string& lfText, const std::string& lineBreak) {
    std::string out;
    for (char c : lfText) {
        if (c == '\n')
            out += lineBreak;
        else
            out += c;
    }
    return out;
}

std::optional<velkor::Error> CaptureError(const std::function<void()>& fn) {
    try {
        // Only velkor::Error is caught here, so any other exception passes on to the caller.
        fn();
    } catch (const velkor::Error& e) {
        return e;
    }
    return std::nullopt;
}

namespace {
// Root keeps its user id, and so its own files and folders (a build tree in a folder only root may enter),
// but loses the rights that let it ignore file modes, also across exec.
bool DropOverrideCapabilities() {
    // Dropping these from the bounding set keeps them from coming back across exec. The capset
    // below clears them from the current sets.
    constexpr int overrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    for (int cap : overrides)
        if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : overrides) {
        // Each capability is one bit in one of two 32-bit words. For example, CAP_DAC_OVERRIDE (1)
        // clears bit 1 of data[0].
        const auto bit = ~(1u << (cap % 32));
        data[cap / 32].effective &= bit;
        data[cap / 32].permitted &= bit;
        data[cap / 32].inheritable &= bit;
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

bool BecomeNobody() {
    const uid_t nobody = 65534;
    // The groups and group ids change first, because once the user id is no longer root, they
    // could not be changed.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
           ::setresuid(nobody, nobody, nobody) == 0;
}
}  // namespace

std::optional<std::string> RunWithoutOverrideRights(const std::function<std::string()>& fn) {
    int channel[2];
    if (::pipe(channel) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(channel[0]);
        // 'N': the rights could not be dropped; 'R': what fn returned follows.
        // Built in place: GCC 12 at -O3 reports a false -Wrestrict when a literal is assigned over it.
        std::string message(1, 'N');
        // A process that is not root runs fn as it is. Root first tries to keep its id without the
        // capabilities, and falls back to the nobody user only if that fails.
        if (::geteuid() != 0 || DropOverrideCapabilities() || BecomeNobody()) {
            message[0] = 'R';
            try {
                message += fn();
            } catch (const velkor::Error& e) {
                std::ostringstream text;
                text << e;
                // Keeps only the 'R' marker, so the printed error is all that follows it.
                message.resize(1);
                message += text.str();
            } catch (const std::exception& e) {
                message.resize(1);
                message += "unexpected exception: ";
                message += e.what();
            }
        }
        // Writes may be partial or interrupted, so the loop goes on until every byte is sent or a
        // real error stops it.
        for (std::size_t done = 0; done < message.size();) {
            const ssize_t n = ::write(channel[1], message.data() + done, message.size() - done);
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
        ::_exit(0);  // no destructors, handlers or leak checks of the parent's state in the child
    }
    ::close(channel[1]);
    // Reading runs until end of file. That comes only once the child exits, because the parent has
    // closed its own copy of the write end.
    std::string message;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buf, sizeof buf);
        if (n > 0) {
            message.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(channel[0]);
    int status = 0;
    // Reaps the child, retrying when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An empty message means the child died before writing, for instance in a crash inside fn. It
    // counts as abnormal, not as rights that could not be dropped.
    if (message == "N") return std::nullopt;
    if (message.empty() || message[0] != 'R' || !WIFEXITED(status))
        return "child process ended abnormally, status " + std::to_string(status);
    return message.substr(1);
}

std::optional<std::filesystem::path> MakeDevice(const std::filesystem::path& folder, const std::string& name,
                                                unsigned major, unsigned minor) {
    const std::filesystem::path path = folder / name;
    // The node is made writable by all, so a test that later drops its rights can still open it.
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(major, minor)) != 0) return std::nullopt;
    // A folder on a file system mounted without devices holds the node but refuses to open it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return std::nullopt;
    }
    ::close(fd);
    return path;
}

std::optional<std::filesystem::path> SharedMapsDir() {
    std::filesystem::path p = SHARED_MAPS_DIR;
    if (std::filesystem::is_directory(p / "real")) return p;
    return std::nullopt;
}

std::string NoSharedMaps() {
    return "needs the real maps of " + std::string(SHARED_MAPS_DIR) + "/real, which are not present";
}

std::vector<std::filesystem::path> RealMapFolders() {
    std::vector<std::filesystem::path> folders = {std::filesystem::path(TEST_MAPS_DIR) / "real"};
    if (const auto shared = SharedMapsDir()) folders.push_back(*shared / "real");
    return folders;
}

std::vector<std::filesystem::path> RealMaps() {
    std::vector<std::filesystem::path> maps;
    // Files are kept apart by name alone. RealMapFolders lists the committed folder first, so it
    // wins when both folders hold a map.
    std::set<std::filesystem::path> names;
    for (const auto& folder : RealMapFolders())
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".map" && names.insert(entry.path().filename()).second)
                maps.push_back(entry.path());
    // Sorting by file name gives the same order whichever folder a map came from.
    std::sort(maps.begin(), maps.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return maps;
}

std::optional<std::filesystem::path> RealMap(const std::string& name) {
    for (const auto& folder : RealMapFolders())
        if (std::filesystem::is_regular_file(folder / name)) return folder / name;
    return std::nullopt;
}

std::string LastLine(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    auto nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

CommandResult RunCli(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
    // Each word goes in single quotes, and any quote inside becomes '\''. For example, it's
    // becomes 'it'\''s'.
    auto quote = [](const std::string& a) {
        std::string q = "'";
        for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    TempDir dir;
    const auto outPath = dir.path() / "out";
    const auto errPath = dir.path() / "err";
    // env puts the NAME=VALUE settings in place before the tool starts.
    std::string cmd = "env";
    // Appending piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "literal" + std::string.
    const auto word = [&cmd](std::string_view separator, const std::string& text) {
        cmd += separator;
        cmd += text;
    };
    for (const auto& e : environment) word(" ", quote(e));
    word(" ", quote(DUVRA_CLI_PATH));
    for (const auto& a : args) word(" ", quote(a));
    word(" >", quote(outPath.string()));
    word(" 2>", quote(errPath.string()));
    // Input comes from /dev/null, so the tool cannot wait for typed input.
    cmd += " </dev/null";
    CommandResult r;
    int raw = std::system(cmd.c_str());
    // The status is -1 when the shell could not run or the tool ended by a signal.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace testsupport
