#include "ProgressBar.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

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

void ProgressBar::Draw() {
    constexpr int width = 30;
    const int filled = percent_ * width / 100;
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%-10s [%.*s%*s] %3d%%", label_.c_str(), filled,
                                "##############################", width - filled, "", percent_);
    if (n < 0) return;
    const auto length = std::min(static_cast<std::size_t>(n), sizeof line - 1);
    // A shorter line than the one drawn before is padded over it.
    std::fprintf(stderr, "\r%s%*s", line, static_cast<int>(drawn_ > length ? drawn_ - length : 0), "");
    std::fflush(stderr);
    drawn_ = std::max(drawn_, length);
}

void ProgressBar::Clear() {
    if (!active_ || drawn_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(drawn_), "");
    std::fflush(stderr);
    drawn_ = 0;
}

}  // namespace duvra::cli
