#include "Commands.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "ProgressBar.h"
#include "duvra/Version.h"
#include "duvra/jobs/BrushForms.h"
#include "duvra/jobs/DuvraFile.h"
#include "duvra/jobs/mDuvraSpecific.h"
#include "velkor/Version.h"
#include "velkor/io/MapFile.h"
#include "velkor/platform/SystemTimers.h"
#include "velkor/model/Error.h"

namespace duvra::cli {

namespace {
bool classicOnly = false;

volatile std::sig_atomic_t stopSignal = 0;
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnStopSignal(int signal) {
    stopSignal = signal;
    std::signal(signal, SIG_DFL);  // the same signal again ends the program at once
}

}  // namespace

void SetClassicOnly(bool value) noexcept { classicOnly = value; }

void ShowLoadProgress(velkor::MapFile& map, ProgressBar& bar) {
    if (!ProgressBar::Enabled()) return;
    map.FileLoading = [&bar](std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool&) {
        bar.Update(percent);
    };
}

void ShowSaveProgress(velkor::MapFile& map, ProgressBar& bar) {
    if (!ProgressBar::Enabled()) return;
    map.FileSaving = [&bar](std::uint8_t percent, std::int32_t, std::int32_t, bool&) { bar.Update(percent); };
}
bool ClassicOnly() noexcept { return classicOnly; }

std::shared_ptr<velkor::MapFile> NewMap() {
    auto map = velkor::CreateMapFile();
    map->ExtendedReading(!classicOnly);
    return map;
}

int ReportError(const velkor::Error& e, const std::string& what) {
    std::cerr << "duvra-cli: " << what << '\n' << e << std::endl;
    return kExitFailure;
}

std::optional<int> UnifyBrushForms(const std::shared_ptr<velkor::MapFile>& map, const std::string& path,
                                   const std::string& out) {
    try {
        duvra::UnifyBrushForms({map}, {path}, [](const std::string& text) { std::cout << text << std::endl; });
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot write " + out + " in one brush form");
    }
    return std::nullopt;
}

StopSignals::StopSignals(std::function<void()> onStop) {
    stopSignal = 0;
    for (int signal : kStopSignals) std::signal(signal, OnStopSignal);
    velkor::platform::SetMessagePump([onStop = std::move(onStop)] {
        if (stopSignal) onStop();
    });
}

StopSignals::~StopSignals() {
    velkor::platform::SetMessagePump({});
    for (int signal : kStopSignals) std::signal(signal, SIG_DFL);
}

int StopSignals::Caught() noexcept { return stopSignal; }

const char* StopSignals::Name(int signal) noexcept {
    return signal == SIGINT ? "Ctrl-C" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "a signal";
}

int ReportFailure(const std::string& text) {
    std::cerr << "duvra-cli: " << text << std::endl;
    return kExitFailure;
}

std::optional<int> OpenProject(DuvraFile& project, const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return ReportFailure("no project file " + path);
    if (mDuvraSpecific::IsOldProjectFormat(path))
        return ReportFailure(path + " is a project of an older format and cannot be opened");
    std::optional<velkor::Error> error;
    try {
        project.OpenFile(path);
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
    std::error_code ec1, ec2;
    const auto pa = std::filesystem::weakly_canonical(a, ec1);
    const auto pb = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && pa == pb;
}

int Version() {
    std::cout << "duvra-cli " << duvra::version::Major << '.' << duvra::version::Minor << '.'
              << duvra::version::Revision << " (" << velkor::version::Title << ' ' << velkor::version::Major << '.'
              << velkor::version::Minor << '.' << velkor::version::Revision << ")\n";
    return kExitOk;
}

int Info(const std::string& path) {
    auto map = NewMap();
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
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + path);
    }
    return kExitOk;
}

int Resave(const std::string& in, const std::string& out) {
    auto map = NewMap();
    try {
        ProgressBar bar("loading");
        ShowLoadProgress(*map, bar);
        map->LoadFile(in);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot load " + in);
    }
    if (const auto failed = UnifyBrushForms(map, in, out)) return *failed;
    try {
        ProgressBar bar("saving");
        ShowSaveProgress(*map, bar);
        map->SaveFile(out);
    } catch (const velkor::Error& e) {
        return ReportError(e, "cannot save " + out);
    }
    return kExitOk;
}

}  // namespace duvra::cli
