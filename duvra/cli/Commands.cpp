#include "Commands.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ProgressBar.h"
#include "duvra/Version.h"
#include "duvra/jobs/ImageSizes.h"
#include "duvra/project/DuvraFile.h"
#include "duvra/project/ProjectFormat.h"
#include "duvra/settings/ProfileFile.h"
#include "duvra/text/TextEncoding.h"
#include "velkor/Version.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/MapFile.h"
#include "velkor/text/MapTextRules.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {

volatile std::sig_atomic_t stopSignal = 0;
// A StopSignals lives, or lived: once a command has taken over the signals, one that comes after its work is
// done (its file renamed into place) is no reason to end it unfinished and report a failure.
volatile std::sig_atomic_t stopsAsked = 0;
const std::function<void()>* onStop = nullptr;  // the living StopSignals' own
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// When the signal that asked to stop came, in milliseconds of the steady clock. Signals within the grace after
// it are the same request (a terminal sends Ctrl-C to every process of a pipe; an impatient user presses
// twice); one later ends a command that does not stop.
std::atomic<long long> stopAskedAt{0};
static_assert(std::atomic<long long>::is_always_lock_free);
constexpr long long kGraceMilliseconds = 2000;

long long SteadyMilliseconds() noexcept {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OnStopSignal(int signal) {
    if (stopsAsked) {
        const long long now = SteadyMilliseconds();
        if (!stopSignal) {
            stopAskedAt = now;
            stopSignal = signal;
            return;
        }
        if (now - stopAskedAt < kGraceMilliseconds) return;
    }
    // The program ends as the signal ends it, but leaves no new file of a writer behind.
    velkor::AtomicFileWriter::RemoveNewFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void ShowLoadProgress(velkor::MapFile& map, ProgressBar& bar) {
    const bool shown = ProgressBar::Enabled();
    map.FileLoading = [&bar, shown](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool&) {
        if (shown) bar.Update(percent);
        StopSignals::ActOnStop();
    };
}

void ShowSaveProgress(velkor::MapFile& map, ProgressBar& bar) {
    const bool shown = ProgressBar::Enabled();
    map.FileSaving = [&bar, shown](std::uint8_t percent, std::int32_t, std::int32_t, bool&) {
        if (shown) bar.Update(percent);
        StopSignals::ActOnStop();
    };
}
std::shared_ptr<velkor::MapFile> NewMap(ReadOptions read) {
    auto map = velkor::CreateMapFile();
    map->ExtendedReading(!read.classicOnly);
    return map;
}

int ReportError(const velkor::Error& e, const std::string& what) {
    std::cerr << "duvra-cli: " << what << '\n' << e << std::endl;
    return kExitFailure;
}

void EndCleanlyOnSignals() {
    for (int signal : kStopSignals) std::signal(signal, OnStopSignal);
}

std::optional<int> UnifyBrushForms(const std::shared_ptr<velkor::MapFile>& map, const std::string& path,
                                   const std::string& out) {
    try {
        // Status lines are UTF-8 whatever the locale, as convert prints them.
        duvra::UnifyBrushForms({map}, {path},
                               [](const std::string& text) { std::cout << textencoding::ToUtf8(text) << std::endl; });
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot write " + out + " in one brush form");
    }
    return std::nullopt;
}

StopSignals::StopSignals(std::function<void()> stop) : onStop_(std::move(stop)) {
    stopSignal = 0;
    EndCleanlyOnSignals();
    onStop = &onStop_;
    stopsAsked = 1;
}

StopSignals::~StopSignals() {
    // stopsAsked stays: what the command did is reported as it happened, whatever signal comes now.
    onStop = nullptr;
}

void StopSignals::ActOnStop() {
    if (stopSignal && onStop && *onStop) (*onStop)();
}

int StopSignals::Caught() noexcept { return stopSignal; }

const char* StopSignals::Name(int signal) noexcept {
    return signal == SIGINT ? "Ctrl-C" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "a signal";
}

int ReportFailure(const std::string& text) {
    std::cerr << "duvra-cli: " << text << std::endl;
    return kExitFailure;
}

int ReportFailedWrite(const velkor::Error& e, const std::string& what, const std::string& out) {
    if (const int signal = StopSignals::Caught()) {
        std::cerr << "duvra-cli: interrupted by " << StopSignals::Name(signal) << "; " << out << " was left as it was"
                  << std::endl;
        return StopSignals::ExitStatus(signal);
    }
    return ReportError(e, what);
}

std::optional<int> RefuseUnwritable(const std::string& out) {
    try {
        velkor::AtomicFileWriter::CheckTarget(out);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save " + out);
    }
    return std::nullopt;
}

std::optional<int> OpenProject(DuvraFile& project, const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ReportFailure("no project file " + path);
    std::optional<velkor::Error> error;
    try {
        // Read once: judged by its bytes, then opened from them.
        const std::string text = ProfileFile::ReadBytes(path).value_or(std::string());
        switch (projectformat::KindOfProjectText(text)) {
            case projectformat::ProjectFileKind::OlderFormat:
                return ReportFailure(path + " is a map or a project of an older format and cannot be opened");
            case projectformat::ProjectFileKind::NotAProject:
                // An empty file, a map or an image would read as a project without entries.
                return ReportFailure(path + " is not a project file");
            case projectformat::ProjectFileKind::Project:
                project.OpenText(text, path);
                break;
        }
    } catch (const velkor::Error& e) {
        error = e;
    }
    for (const auto& warning : project.Warnings())
        std::cerr << "duvra-cli: warning: " << path << " " << warning.Text() << '\n';
    if (error) return ReportError(*error, "cannot open project " + path);
    std::cerr << std::flush;
    return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
    // Two names of one existing file (a hard link, a symbolic one, another mount of the folder) are one file.
    std::error_code existing;
    if (std::filesystem::exists(a, existing) && std::filesystem::exists(b, existing))
        return std::filesystem::equivalent(a, b, existing) && !existing;
    // Absolute first: a relative name of which nothing exists yet stays relative in weakly_canonical.
    const auto canonical = [](const std::string& name, std::error_code& ec) {
        const auto absolute = std::filesystem::absolute(name, ec);
        return ec ? absolute : std::filesystem::weakly_canonical(absolute, ec);
    };
    std::error_code ec1, ec2;
    const auto pa = canonical(a, ec1);
    const auto pb = canonical(b, ec2);
    return !ec1 && !ec2 && pa == pb;
}

int Version() {
    std::cout << "duvra-cli " << duvra::version::Major << '.' << duvra::version::Minor << '.'
              << duvra::version::Revision << " (" << velkor::version::Title << ' ' << velkor::version::Major << '.'
              << velkor::version::Minor << '.' << velkor::version::Revision << ")\n";
    return kExitOk;
}

int Info(const std::string& path, ReadOptions read) {
    auto map = NewMap(read);
    try {
        {
            ProgressBar bar("loading");
            ShowLoadProgress(*map, bar);
            map->LoadFile(path);
        }
        std::cout << "entities: " << map->Entities()->Count() << '\n'
                  << "brush items: " << map->TotalBrushCount() << '\n'
                  << "worldspawn: " << (map->GetWorldspawn() ? "true" : "false") << '\n'
                  << "highest target: " << map->HighestTarget() << '\n'
                  << "lines: " << map->LineNumber() << '\n'
                  << "bytes read: " << map->BytesRead() << '\n'
                  << "file size: " << map->FileSize() << '\n';
        // A map with no brush and no origin has no extent: the two lines are left out rather than filled with
        // numbers that mean nothing.
        if (const auto bounds = velkor::geometry::BoundsOfMap(*map->Entities()).all; !bounds.empty) {
            const auto point = [](const velkor::vec3_t& p) {
                // + 0.0 turns a negative zero into the zero a map writer prints.
                return velkor::maptext::FormatMapNumber(p.x + 0.0) + ' ' +
                       velkor::maptext::FormatMapNumber(p.y + 0.0) + ' ' + velkor::maptext::FormatMapNumber(p.z + 0.0);
            };
            std::cout << "bounds min: " << point(bounds.mins) << '\n' << "bounds max: " << point(bounds.maxs) << '\n';
        }
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + path);
    }
    return kExitOk;
}

int Resave(const std::string& in, const std::string& out, ReadOptions read) {
    if (const auto refused = RefuseUnwritable(out)) return *refused;
    auto map = NewMap(read);
    StopSignals stop([&map] { map->Abort(); });
    try {
        ProgressBar bar("loading");
        ShowLoadProgress(*map, bar);
        map->LoadFile(in);
    } catch (const velkor::Error& e) {
        return ReportFailedWrite(e, "cannot load " + in, out);
    }
    if (const auto failed = UnifyBrushForms(map, in, out)) return *failed;
    try {
        ProgressBar bar("saving");
        ShowSaveProgress(*map, bar);
        map->SaveFile(out);
    } catch (const velkor::Error& e) {
        return ReportFailedWrite(e, "cannot save " + out, out);
    }
    return kExitOk;
}

}  // namespace duvra::cli
