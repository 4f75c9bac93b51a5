// One map document: its entities, read from and written to a .map file, with progress events and abort.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "velkor/Export.h"
#include "velkor/control/OperationControl.h"
#include "velkor/model/Entities.h"

namespace velkor {

class VELKOR_API MapFile {
public:
    MapFile();
    MapFile(const MapFile&) = delete;
    MapFile& operator=(const MapFile&) = delete;
    ~MapFile();

    // The document; made empty on first use. Refused with 1002 while a load or save runs.
    std::shared_ptr<velkor::Entities> Entities();
    // Shares the given collection; null makes the next read start a new empty one.
    void Entities(std::shared_ptr<velkor::Entities> value) noexcept;

    // An independent deep copy of the document, with the file name and settings; no events. Refused with 1002
    // while a load or save runs.
    std::shared_ptr<MapFile> Clone();

    // Replaces the document by the file's; when the load fails or is aborted the document stays as it was.
    void LoadFile(const std::string& filename);
    void SaveFile(const std::string& filename);

    const std::string& filename() const noexcept;
    std::int32_t FileSize() const noexcept;
    std::string BytesRead() const;
    std::string LineNumber() const;
    // May be asked from any thread.
    bool Busy() const noexcept;

    std::shared_ptr<Entity> GetWorldspawn();
    std::int32_t TotalBrushCount() const noexcept;
    std::int32_t ProgressInterval() const noexcept;
    void ProgressInterval(std::int32_t value) noexcept;
    // May be called from any thread: the running load or save stops at its next check point, or, when none
    // runs, the next one stops at its first. A request is used up by the operation it stops.
    void Abort() noexcept;
    // A control shared with other work (a job, a window's worker), stopping the map's loads and saves as Abort
    // does and told their progress; null for none. Set it while no load or save runs.
    const std::shared_ptr<OperationControl>& Control() const noexcept;
    void Control(std::shared_ptr<OperationControl> value) noexcept;
    std::int32_t HighestTarget();

    // Progress events, raised at check points once ProgressInterval milliseconds have passed since the last,
    // and once more at a successful end. Abort reads whether a stop is requested; a handler that sets it true
    // requests one (as Abort does), and cannot take a request back. Errors thrown by a handler are ignored.
    std::function<void(std::uint8_t Percent, std::int32_t BytesRead, std::int32_t FileSize, std::int32_t LineNumber,
                       bool& Abort)>
        FileLoading;
    std::function<void(std::uint8_t Percent, std::int32_t FileSize, std::int32_t LineNumber, bool& Abort)> FileSaving;

    // Whether LoadFile also reads the forms of today's editors: "brushDef" items, face lines with Valve 220
    // texture axes, and tabs as blanks. Off by default, so that such files fail as they always did.
    bool ExtendedReading() const noexcept;
    void ExtendedReading(bool value) noexcept;

    // Whether SaveFile may replace a file that is at its target when the written file takes its place (true
    // by default). Cleared, a file that appeared there while the map was written is kept and the save fails
    // with the system's "File exists".
    bool ReplaceExisting() const noexcept;
    void ReplaceExisting(bool value) noexcept;

    // The raw line last read or written, as quoted in error messages.
    const std::string& RawLine() const noexcept;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// The creatable class's factory.
VELKOR_API std::shared_ptr<MapFile> CreateMapFile();

}  // namespace velkor
