// One conversion project: its map file entries with their options and the target map, read from and
// written to a project file (".dvr", profile layout).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "duvra/jobs/Files.h"

namespace duvra {

class DuvraFile {
public:
    // The entries; made empty on first use and kept for the life of the project.
    std::shared_ptr<duvra::Files> Files();

    const std::string& TargetMapFile() const noexcept { return TargetMapFile_; }
    void TargetMapFile(std::string value) { TargetMapFile_ = std::move(value); }

    // The project file last opened or saved; empty for a new project.
    const std::string& Filename() const noexcept { return Filename_; }

    bool IsDirty() const noexcept { return IsDirty_; }
    // Setting true raises IsDirtyEvent every time, also when it was true already; false raises nothing.
    void IsDirty(bool value);

    // Appends the entries of the project file Filename to Files and takes its target. A missing file gives
    // no entries; a file that exists but cannot be read raises the system's error; an option text that does
    // not convert raises Type mismatch (or Overflow), leaving the entries read before it. On success Filename
    // becomes the path and IsDirty false. Returns true.
    bool OpenFile(const std::string& Filename);

    // Writes the project to Filename (the project's own Filename when empty), replacing any file there whole:
    // a failure raises and leaves the old file, Filename and IsDirty as they were. On success Filename
    // becomes the path used and IsDirty false. Returns true.
    bool SaveFile(const std::string& Filename);

    // The IsDirty event.
    std::function<void()> IsDirtyEvent;

private:
    std::shared_ptr<duvra::Files> files_;
    std::string TargetMapFile_;
    std::string Filename_;
    bool IsDirty_ = false;
};

}  // namespace duvra
