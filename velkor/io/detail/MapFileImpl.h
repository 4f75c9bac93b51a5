// The state of a MapFile and its reading and writing, kept out of the installed header.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "velkor/io/AtomicFileWriter.h"
#include "velkor/io/LineReader.h"
#include "velkor/io/MapFile.h"
#include "velkor/control/detail/OperationControl.h"

namespace velkor {

class MapFile::Impl {
public:
    explicit Impl(MapFile& owner) noexcept : owner_(owner) {}

    std::shared_ptr<velkor::Entities> Entities();
    void LoadFile(const std::string& filename);
    void SaveFile(const std::string& filename);
    std::int32_t TotalBrushCount() const noexcept;
    std::int32_t HighestTarget();

    std::shared_ptr<velkor::Entities> entities_;
    // The document a running load reads into, which counts for TotalBrushCount meanwhile.
    const velkor::Entities* reading_ = nullptr;
    std::string filename_;
    std::atomic<bool> busy_{false};
    std::int32_t progressInterval_ = 50;
    bool extendedReading_ = false;
    bool replaceExisting_ = true;
    operation::StopRequest stop_;
    std::int64_t lineNumber_ = 0;
    std::int64_t bytesRead_ = 0;
    std::int64_t fileSize_ = 0;
    std::string rawLine_;

private:
    enum class Operation { None, Loading, Saving };

    void BeginOperation();
    void EndOperation(bool silent);
    void CheckAbort();
    void StopIfRequested();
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

    MapFile& owner_;  // whose events are raised
    Operation operation_ = Operation::None;
    operation::ProgressPace pace_;

    LineReader reader_;
    AtomicFileWriter writer_;
    LineBreak lineBreak_ = LineBreak::CrLf;
    std::int64_t itemLine_ = 0;  // the line of the "{" that opened the brush item being read
    std::int64_t itemsWritten_ = 0;
    std::int64_t itemsTotal_ = 0;
    std::string_view current_;  // the raw line without its comment
    std::string scratch_;
    std::vector<face_t> scratchFaces_;
    std::string blankedLine_;  // the current line with its tabs made blanks, in extended reading
    std::vector<texmat_t> scratchMatrices_;
    std::vector<texaxes_t> scratchAxes_;
};

}  // namespace velkor
