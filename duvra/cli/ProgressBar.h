// A one-line progress bar on stderr, drawn only when stderr is a terminal; its line is cleared before other
// text is printed and when the bar ends, so that no stale bar is left behind.
#pragma once

#include <string>

namespace duvra::cli {

class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(int percent);
    // A new label, shown from the next update on.
    void Label(std::string label);
    // Erases the bar's line; the next update draws it again.
    void Clear();
    static bool Enabled();

private:
    void Draw();

    std::string label_;
    int percent_ = -1;
    std::size_t drawn_ = 0;  // the width of the line on the terminal, 0 when none is drawn
    bool active_;
};

}  // namespace duvra::cli
