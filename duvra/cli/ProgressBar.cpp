#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace duvra::cli {

bool ProgressBar::Enabled() { return ::isatty(STDERR_FILENO) == 1; }

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), active_(Enabled()) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(int percent) {
    if (!active_) return;
    percent = std::clamp(percent, 0, 100);
    if (percent == shown_) return;
    shown_ = percent;
    constexpr int width = 30;
    const int filled = percent * width / 100;
    std::fprintf(stderr, "\r%-10s [%.*s%*s] %3d%%", label_.c_str(), filled, "##############################",
                 width - filled, "", percent);
    std::fflush(stderr);
}

void ProgressBar::Finish() {
    if (!active_ || shown_ < 0) return;
    std::fputc('\n', stderr);
    std::fflush(stderr);
    shown_ = -1;
}

}  // namespace duvra::cli
