// duvra-cli project new, add and show: conversion projects made and read through the core's project model, so
// that the file is the one the desktop program writes.
#include <filesystem>
#include <fstream>
#include <string_view>
#include <iostream>

#include "Commands.h"
#include "duvra/project/DuvraFile.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/text/NumberText.h"
#include "duvra/project/TeamSwitches.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {

// The desktop program stores the paths its file dialogs give: absolute ones.
std::string Absolute(const std::string& path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

int Save(DuvraFile& project, const std::string& path) {
    try {
        project.SaveFile(path);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save project " + path);
    }
    return kExitOk;
}

const char* AxisName(std::int32_t axis) {
    switch (axis) {
        case 0: return "x";
        case 1: return "y";
        case 2: return "z";
        default: return "?";
    }
}

// Whether the file begins as the reader reads a map: blank lines and comments, then an entity's "{" (or nothing
// more: an empty map). A picture, a text or a binary is refused here as the reader would refuse it, and not
// first when the project is converted. Only the beginning is read: maps run to hundreds of megabytes.
bool BeginsAsMap(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return true;  // said by the load, with the system's reason
    std::string head(64 * 1024, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    const bool whole = file.eof();
    std::string_view text = head;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const auto end = text.find_first_of("\r\n");
        if (end == std::string_view::npos && !whole) return true;  // one long line: judged by the load
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.find('\0') != std::string_view::npos) return false;
        line = line.substr(0, line.find("//"));
        const auto first = line.find_first_not_of(" \t\f\v");
        if (first == std::string_view::npos) continue;
        const auto last = line.find_last_not_of(" \t\f\v");
        return line.substr(first, last - first + 1) == "{";
    }
    return true;
}

}  // namespace

int ProjectNew(const std::string& path, const std::string& target, bool overwrite) {
    try {
        velkor::AtomicFileWriter::CheckTarget(path);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save project " + path);
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        // --yes answers for a project, not for a map given in its place: a first line with "{" may be either.
        if (projectformat::HasProjectHeader(path) != true)
            return ReportFailure(path + " exists and is not a project file; it is kept");
        if (!overwrite) return ReportFailure(path + " exists; --yes replaces it");
    }
    DuvraFile project;
    project.TargetMapFile(Absolute(target));
    if (const int status = Save(project, path)) return status;
    std::cout << "project " << path << ": target " << project.TargetMapFile() << ", no map files" << std::endl;
    return kExitOk;
}

int ProjectAdd(const std::string& path, File entry) {
    DuvraFile project;
    if (const auto failed = OpenProject(project, path)) return *failed;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(entry.Filename(), ec)) return ReportFailure("no map file " + entry.Filename());
    if (projectformat::HasProjectHeader(entry.Filename()) == true)
        return ReportFailure(entry.Filename() + " is a project file, not a map");
    if (!BeginsAsMap(entry.Filename())) return ReportFailure(entry.Filename() + " is not a map file");
    entry.Filename(Absolute(entry.Filename()));
    *project.Files()->Add(entry.Filename()) = entry;
    if (const int status = Save(project, path)) return status;
    std::cout << "project " << path << ": added " << entry.Filename() << " as map " << project.Files()->count()
              << std::endl;
    return kExitOk;
}

int ProjectShow(const std::string& path) {
    DuvraFile project;
    if (const auto failed = OpenProject(project, path)) return *failed;
    std::cout << "target: " << project.TargetMapFile() << '\n';
    std::int32_t n = 0;
    for (const auto& entry : *project.Files()) {
        const File& f = *entry;
        std::cout << "map " << ++n << ": " << f.Filename() << '\n';
        if (f.RotateMap())
            std::cout << "  rotate " << AxisName(f.RotateAxis()) << ':'
                      << numbertext::FormatNumber(f.RotateDegrees()) << " origin "
                      << projectformat::FormatOrigin(f.RotateOrigin()) << (f.RotateLockTextures() ? " texture-lock" : "")
                      << '\n';
        if (f.FlipMap())
            std::cout << "  flip " << AxisName(f.FlipAxis()) << " origin " << projectformat::FormatOrigin(f.FlipOrigin())
                      << (f.FlipLockTextures() ? " texture-lock" : "") << '\n';
        std::string team;
        for (const std::size_t row : kCommandLineOrder) {
            const TeamSwitch& s = kTeamSwitches[row];
            if ((f.*s.Get)()) team += std::string(" ") + s.Option;
        }
        if (!team.empty()) std::cout << "  ctf" << team << '\n';
    }
    if (n == 0) std::cout << "no map files\n";
    std::cout << std::flush;
    return kExitOk;
}

}  // namespace duvra::cli
