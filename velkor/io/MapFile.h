// One map document: its entities, read from and written to a .map file, with progress events and abort.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velkor/Export.h"
#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/LineReader.h"
#include "velkor/model/Entities.h"

namespace velkor {

class CTimer;

class VELKOR_API MapFile {
public:
    MapFile();
    MapFile(const MapFile&) = delete;
    MapFile& operator=(const MapFile&) = delete;
    ~MapFile();

    // The document; made empty on first use. Refused with 1002 while a load or save runs.
    std::shared_ptr<velkor::Entities> Entities();
    // Shares the given collection; null makes the next read start a new empty one.
    void Entities(std::shared_ptr<velkor::Entities> value) noexcept { entities_ = std::move(value); }

    void LoadFile(const std::string& filename);
    void SaveFile(const std::string& filename);

    const std::string& filename() const noexcept { return filename_; }
    std::int32_t FileSize() const noexcept;
    std::string BytesRead() const { return std::to_string(bytesRead_); }
    std::string LineNumber() const { return std::to_string(lineNumber_); }
    bool Busy() const noexcept { return busy_; }

    std::shared_ptr<Entity> GetWorldspawn();
    std::int32_t TotalBrushCount() const noexcept;
    std::int32_t ProgressInterval() const noexcept { return progressInterval_; }
    void ProgressInterval(std::int32_t value) noexcept { progressInterval_ = value; }
    void Abort() noexcept { abort_ = true; }
    std::int32_t HighestTarget();

    // Progress events; Abort refers to the map's own abort flag. Errors thrown by a handler are ignored.
    std::function<void(std::uint8_t Percent, std::int32_t BytesRead, std::int32_t FileSize, std::int32_t LineNumber,
                       bool& Abort)>
        FileLoading;
    std::function<void(std::uint8_t Percent, std::int32_t FileSize, std::int32_t LineNumber, bool& Abort)> FileSaving;

    // Whether LoadFile also reads the forms of today's editors: "brushDef" items, face lines with Valve 220
    // texture axes, and tabs as blanks. Off by default, so that such files fail as they always did.
    bool ExtendedReading() const noexcept { return extendedReading_; }
    void ExtendedReading(bool value) noexcept { extendedReading_ = value; }

    // The raw line last read or written, as quoted in error messages.
    const std::string& RawLine() const noexcept { return rawLine_; }

private:
    enum class Operation { None, Loading, Saving };

    void BeginOperation();
    void EndOperation(bool silent);
    void CheckAbort();
    void ProgressHandler();
    [[noreturn]] void Fail(std::int32_t message, std::string_view routine);
    static std::int32_t TargetNumber(const Entity& entity);

    // Reading.
    void ReadLine();
    // The next line of an item begun at line beganAt; the end of the file there fails the load.
    void ReadItemLine(std::string_view routine, std::string_view item, std::int64_t beganAt);
    [[noreturn]] void FailUnexpectedEnd(std::string_view routine, std::string_view item, std::int64_t beganAt);
    [[noreturn]] void FailNotAMap();
    static bool IsBlank(std::string_view line) noexcept;
    void LoadEntity(velkor::Entities& entities);
    void LoadBrush(Entity& entity);
    void LoadPatchDef2(Entity& entity);
    [[noreturn]] void LoadBrushDef(Entity& entity);
    bool ParseFaceLine(std::string_view line, face_t& face);
    std::string_view Tokens(std::string_view line);
    // The extended forms (MapFileForms.cpp).
    void BlankTabs();
    void LoadEditorBrush(Entity& entity);
    void LoadBrushDefBlock(Entity& entity);

    // Writing.
    void WriteLine(std::string_view text);
    void WriteEntity(Entity& entity, std::int32_t number);
    void WriteBrush(const Brush& brush, std::int32_t number);
    void WritePatchDef2(const PatchDef2& patch, std::int32_t number);
    void WriteBrushDef(const BrushDef& item, std::int32_t number);
    void WriteValveBrush(const Brush& brush, std::int32_t number);
    void AfterBrushItem(std::int32_t& number);

    std::shared_ptr<velkor::Entities> entities_;
    std::string filename_;
    bool busy_ = false;
    Operation operation_ = Operation::None;
    bool abort_ = false;
    std::int32_t progressInterval_ = 50;
    bool extendedReading_ = false;
    std::unique_ptr<CTimer> objTimer_;

    LineReader reader_;
    AtomicFileWriter writer_;
    LineBreak lineBreak_ = LineBreak::CrLf;
    std::int64_t lineNumber_ = 0;
    std::int64_t itemLine_ = 0;  // the line of the "{" that opened the brush item being read
    std::int64_t bytesRead_ = 0;
    std::int64_t fileSize_ = 0;
    std::int64_t itemsWritten_ = 0;
    std::int64_t itemsTotal_ = 0;
    std::string rawLine_;
    std::string_view current_;  // the raw line without its comment
    std::string scratch_;
    std::vector<face_t> scratchFaces_;
    std::string blankedLine_;  // the current line with its tabs made blanks, in extended reading
    std::vector<texmat_t> scratchMatrices_;
    std::vector<texaxes_t> scratchAxes_;
};

// The creatable class's factory.
VELKOR_API std::shared_ptr<MapFile> CreateMapFile();

}  // namespace velkor
