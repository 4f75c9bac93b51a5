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

namespace detail {
// When a load reads its file on two threads: files of at least minimumBytes, on a machine with more than one
// core, or on any machine when evenOnOneCore is set (tests). Returns the settings it replaces.
struct ParallelReading {
    std::int64_t minimumBytes;
    bool evenOnOneCore;
};
ParallelReading SetParallelReading(ParallelReading settings) noexcept;
// How many loads so far took the second thread's part of the file (tests).
std::int64_t ParallelReadsJoined() noexcept;
}  // namespace detail

class MapFile::Impl {
public:
    explicit Impl(MapFile& owner) noexcept;
    ~Impl();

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
    void ReadEntities(velkor::Entities& entities);
    void ReadLine();
    // The next line of an item begun at line beganAt; the end of the file there fails the load.
    void ReadItemLine(std::string_view routine, std::string_view item, std::int64_t beganAt);
    [[noreturn]] void FailUnexpectedEnd(std::string_view routine, std::string_view item, std::int64_t beganAt);
    [[noreturn]] void FailNotAMap();
    static bool IsBlank(std::string_view line) noexcept;
    void LoadEntity(velkor::Entities& entities);
    // The lines of an entity after its "{"; entityLine below 0 reads the rest of an entity begun before the
    // part of the file this object reads (on a parallel load's second thread).
    void ReadEntityBody(velkor::Entities& entities, Entity& entity, std::int64_t entityLine);
    void LoadBrush(Entity& entity);
    void LoadPatchDef2(Entity& entity);
    [[noreturn]] void LoadBrushDef(Entity& entity);
    bool ParseFaceLine(std::string_view line, face_t& face);
    std::string_view Tokens(std::string_view line);
    // The extended forms (MapFileForms.cpp).
    void BlankTabs();
    void LoadEditorBrush(Entity& entity);
    void LoadBrushDefBlock(Entity& entity);

    // A load on two threads (MapFileParallel.cpp). The second thread reads from an item boundary near the
    // middle of the file to its end into a document of its own, and logs each check point and key line it
    // passes; this thread reads up to that boundary, then goes through the log as if it read those lines
    // itself (events, stops, errors, in file order) and appends the other document.
    struct Piece;
    struct EntityLeftOpen {};  // the second thread's first entity did not end: the error needs its first line
    struct PieceStopped {};
    void StartPiece(const std::string& filename);
    // A second thread still reading is stopped and waited for.
    void StopPiece() noexcept;
    // At the start of a line in the entities' loop (open null) or an entity's (open that entity): whether the
    // second thread read from here on, in which case its part is taken over and the file is read.
    bool AtBoundary(velkor::Entities& entities, Entity* open, std::int64_t entityLine);
    void JoinPiece(velkor::Entities& entities, Entity* open, std::int64_t entityLine);
    void RunPiece(Piece& piece, const std::string& filename);
    void PieceCheckPoint();
    void PieceKey(std::string_view name);
    std::int32_t PieceText(std::string_view text);
    std::int32_t PieceRawLine();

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

    std::unique_ptr<Piece> piece_;  // a parallel load's second thread, until its part is taken over
    Piece* log_ = nullptr;          // on that thread: the piece it reads, whose log takes the check points
    std::int64_t itemsRead_ = 0;     // brush items read by this object in the current load
    std::int64_t pieceItems_ = 0;    // the second thread's, counted while its log is gone through
};

}  // namespace velkor
