#include "ProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace duvra::cli {

bool ProgressBar::Enabled() { return ::isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), active_(Enabled()) {}

ProgressBar::~ProgressBar() { Clear(); }

void ProgressBar::Update(int percent) {
    if (!active_) return;
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_ && drawn_ > 0) return;
    percent_ = percent;
    Draw();
}

void ProgressBar::Label(std::string label) {
    if (label == label_) return;
    label_ = std::move(label);
    if (drawn_ > 0) Draw();
}

namespace {

// The terminal's columns now (it may have been resized); 80 when it does not say.
std::size_t TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace

void ProgressBar::Draw() {
    // The line stays below the terminal's width: a line that wraps is never returned to by "\r", and every
    // update would leave a new line behind. The bar shrinks first, then the label.
    const std::size_t room = TerminalColumns() - 1;
    constexpr std::size_t kBar = 30, kMinBar = 5;
    char percent[8];
    std::snprintf(percent, sizeof percent, " %3d%%", percent_);
    std::string line = label_;
    if (line.size() < 10) line.resize(10, ' ');
    const std::size_t fixed = line.size() + 3 + std::strlen(percent);  // " [" and "]"
    const std::size_t bar = room >= fixed + kMinBar ? std::min(kBar, room - fixed) : 0;
    if (bar > 0) {
        const std::size_t filled = static_cast<std::size_t>(percent_) * bar / 100;
        line += " [";
        line.append(filled, '#');
        line.append(bar - filled, ' ');
        line += ']';
    } else if (line.size() + std::strlen(percent) > room) {
        line.resize(room > std::strlen(percent) ? room - std::strlen(percent) : 0);  // the percentage matters most
    }
    line += percent;
    line.resize(std::min(line.size(), room));
    // A shorter line than the one drawn before is padded over it.
    const std::size_t length = line.size();
    if (drawn_ > length) line.append(std::min(drawn_, room) - length, ' ');
    std::fprintf(stderr, "\r%s", line.c_str());
    std::fflush(stderr);
    drawn_ = std::min(std::max(drawn_, length), room);
}

void ProgressBar::Clear() {
    if (!active_ || drawn_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(std::min(drawn_, TerminalColumns() - 1)), "");
    std::fflush(stderr);
    drawn_ = 0;
}

}  // namespace duvra::cli
