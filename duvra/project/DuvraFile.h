// One conversion project: its map file entries with their options and the target map, read from and
// written to a project file (".dvr", profile layout).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "duvra/project/Files.h"
#include "duvra/text/NumberText.h"

namespace duvra {

// Something in a project file that the reader does not take as written: a section or key it does not read, a
// repeated one, or a value that does not say what its key needs. The project opens all the same.
struct ProjectWarning {
    std::string section;  // as in the file, without brackets
    std::string key;      // empty for the section itself
    std::string problem;
    // "[File1] RotateOrigin: "1024,0,0" is not three numbers separated by spaces; read as 0 0 0"
    std::string Text() const;
    friend bool operator==(const ProjectWarning&, const ProjectWarning&) = default;
};

class DuvraFile {
public:
    // Numbers in the project file are written and read in format: the user's own, unless given.
    explicit DuvraFile(numbertext::NumberFormat format = numbertext::UserNumberFormat()) : format_(std::move(format)) {}

    // The entries; made empty on first use and kept for the life of the project.
    std::shared_ptr<duvra::Files> Files();

    const std::string& TargetMapFile() const noexcept { return TargetMapFile_; }
    void TargetMapFile(std::string value) { TargetMapFile_ = std::move(value); }

    // The project file last opened or saved; empty for a new project.
    const std::string& Filename() const noexcept { return Filename_; }

    bool IsDirty() const noexcept { return IsDirty_; }
    // Setting true raises IsDirtyEvent every time, also when it was true already; false raises nothing.
    void IsDirty(bool value);

    // Appends the entries of the project file at path to Files and takes its target. A missing file gives
    // no entries; a file that exists but cannot be read raises the system's error; an option text that does
    // not convert raises Type mismatch (or Overflow), leaving the entries read before it. On success Filename
    // becomes the path and IsDirty false. Returns true.
    bool OpenFile(const std::string& path);
    // OpenFile of the file's bytes, read already (so that a caller reads a project once to judge and open it).
    bool OpenText(std::string_view text, const std::string& path);

    // What the last OpenFile found in the file that it does not take as written, in file order; also when
    // it raised on a value. Empty after a file without such things.
    const std::vector<ProjectWarning>& Warnings() const noexcept { return warnings_; }

    // Writes the project to path (the project's own Filename when empty), replacing any file there whole:
    // a failure raises and leaves the old file, Filename and IsDirty as they were. On success Filename
    // becomes the path used and IsDirty false. Returns true.
    bool SaveFile(const std::string& path);

    // The IsDirty event.
    std::function<void()> IsDirtyEvent;

private:
    std::shared_ptr<duvra::Files> files_;
    std::string TargetMapFile_;
    std::string Filename_;
    bool IsDirty_ = false;
    std::vector<ProjectWarning> warnings_;
    numbertext::NumberFormat format_;
};

}  // namespace duvra
