// Small routines over the operating system: existence of paths, opening a file to read, the text form of file
// sizes, and opening a document with the program the desktop associates with it.
// The module keeps the name and the routines its callers know, but nothing in it is tied to one system: on
// Linux and other POSIX systems it works through POSIX calls, std::filesystem and Qt Core, and paths are the
// system's own. The test of the system's family was left out: no caller
// needs it (FileExists asks the file system, the same way everywhere).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "duvra/text/NumberText.h"

namespace duvra::osroutines {

// True exactly for an existing file or folder; false for the empty path and for anything that cannot be
// tested. Never fails.
bool FileExists(const std::string& path) noexcept;

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using ReadFileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file to read its bytes, closed when the handle goes; null, with why set, for anything
// else: EISDIR for a folder, EINVAL for a pipe or a device (which may never end, or wait for a writer) and for
// a path holding a NUL (the system would read another path). Never waits.
ReadFileHandle OpenFileForReading(const std::string& path, std::error_code& why) noexcept;

// "1KB" below 1024 bytes (0 included); otherwise the nearest whole number of kilobytes, a half going up,
// grouped with the locale's separator: 2,000,000 bytes give "1,953KB".
std::string FormatFileSize(double bytes,
                           const numbertext::NumberFormat& format = numbertext::UserNumberFormat());

// Opens a document or link with the platform's opener program (xdg-open, open, start); false when it could not
// be started. Nothing is waited for; where the opener reports later that it found no program for the document
// (xdg-open's exit status), laterFailure is called on the thread's event loop. The window reaches this through
// its Prompts, which tests answer.
bool ShellOpen(const std::string& path, std::function<void()> laterFailure = {});

}  // namespace duvra::osroutines
