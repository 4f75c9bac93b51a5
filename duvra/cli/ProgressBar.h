// A one-line progress bar on stderr, drawn only when stderr is a terminal.
#pragma once

#include <string>

namespace duvra::cli {

class ProgressBar {
public:
    explicit ProgressBar(std::string label);
    ~ProgressBar();
    void Update(int percent);
    void Finish();
    static bool Enabled();

private:
    std::string label_;
    int shown_ = -1;
    bool active_;
};

}  // namespace duvra::cli
