/*
 * Measures a task in a freshly started copy of this program and hands its figures back to the
 * parent. RunChild starts /proc/self/exe with "--child TASK ARGS", reads the child's stdout
 * through a pipe and waits for it to exit. ChildMain runs in the child: it builds the task, prints
 * one "peak=… seconds=…" line, and exits. That line is the only contract between the two sides.
 */
#include "ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace bench {

namespace {
std::int64_t HighWaterBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
}  // namespace

ChildFigures RunChild(const std::string& task, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"/proc/self/exe", "--child", task};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    // The pointers point into argv's strings, so argv must outlive the spawn.
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        throw std::runtime_error("cannot start the child: " + std::string(std::strerror(rc)));
    }
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildFigures figures;
    // A signal, a nonzero exit or output not in the agreed form all fail; the child's "error:"
    // line ends up in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "peak=%ld seconds=%lf", &figures.peakBytes, &figures.seconds) != 2)
        throw std::runtime_error("child task " + task + " failed: " + out);
    return figures;
}

int ChildMain(int argc, char** argv, const std::map<std::string, ChildTask>& tasks) {
    // -1 tells main this is an ordinary run.
    if (argc < 3 || std::strcmp(argv[1], "--child") != 0) return -1;
    const std::string name = argv[2];
    const std::vector<std::string> args(argv + 3, argv + argc);
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<void> built;
    try {
        // "idle" builds nothing, giving the peak of a bare process as a baseline.
        if (name != "idle") {
            const auto task = tasks.find(name);
            if (task == tasks.end()) throw std::runtime_error("no such task");
            built = task->second(args);
        }
    } catch (const std::exception& e) {
        std::printf("error: %s\n", e.what());
        return 1;
    }
    // Covers task lookup and building only, not process start-up.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("peak=%ld seconds=%.6f\n", static_cast<long>(HighWaterBytes()), took.count());
    std::fflush(stdout);
    // Quit without freeing: the figures are taken, and teardown would only add time.
    std::_Exit(0);
}

}  // namespace bench
