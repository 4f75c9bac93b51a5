#include "velkor/io/MapFile.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "velkor/text/MapTextRules.h"
#include "velkor/io/detail/MapFileImpl.h"
#include "velkor/text/detail/MapText.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

using messages::RaiseError;
using maptext::StripComment;
using maptext::Trim;

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
using detail::AppendInteger;
using detail::AppendNumber;
using detail::AppendPoints;
std::int32_t Clamp32(std::int64_t v) noexcept {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v));
}

bool EqualsLower(std::string_view text, std::string_view lower) noexcept {
    return text::EqualsIgnoreCase(text, lower);
}

// The tokens of a line with every "(" and ")" deleted first, without copying the line: deleting them joins no
// two tokens, so each token is a run of non-spaces with its parentheses taken out, and runs left empty are
// dropped. Only a token with a parenthesis inside is copied; a returned view lasts until the next call.
class FaceTokenStream {
public:
    explicit FaceTokenStream(std::string_view line) noexcept : p_(line.data()), end_(line.data() + line.size()) {}
    std::string_view Next() {
        // Leading parentheses go with the spaces, so a token, once begun, is never left empty.
        while (p_ != end_ && (*p_ == ' ' || IsParen(*p_))) ++p_;
        if (p_ == end_) return {};
        const char* b = p_;
        while (p_ != end_ && *p_ != ' ') ++p_;
        const char* e = p_;
        while (IsParen(e[-1])) --e;
        bool inner = false;
        for (const char* c = b; c != e; ++c) inner |= IsParen(*c);
        if (!inner) return {b, static_cast<std::size_t>(e - b)};
        copy_.clear();
        for (const char* c = b; c != e; ++c)
            if (!IsParen(*c)) copy_.push_back(*c);
        return copy_;
    }

private:
    static bool IsParen(char c) noexcept { return c == '(' || c == ')'; }
    const char* p_;
    const char* end_;
    std::string copy_;
};

bool NextNumber(FaceTokenStream& tokens, double& value) {
    return maptext::TryParseMapNumber(tokens.Next(), value);
}

void OptionalNumber(FaceTokenStream& tokens, double& value) {
    if (!maptext::TryParseMapNumber(tokens.Next(), value)) value = 0;
}

void OptionalInt32(FaceTokenStream& tokens, std::int32_t& value) {
    std::int64_t v = 0;
    value = maptext::TryParseMapInteger(tokens.Next(), INT32_MIN, INT32_MAX, v) ? static_cast<std::int32_t>(v) : 0;
}

}  // namespace

std::shared_ptr<MapFile> CreateMapFile() { return std::make_shared<MapFile>(); }

MapFile::MapFile() : impl_(std::make_unique<Impl>(*this)) {}

// A map destroyed mid-operation (from a handler) closes its file and leaves no new file behind: the reader and
// the writer see to that as they go.
MapFile::~MapFile() = default;

std::shared_ptr<velkor::Entities> MapFile::Entities() { return impl_->Entities(); }
void MapFile::Entities(std::shared_ptr<velkor::Entities> value) noexcept { impl_->entities_ = std::move(value); }
void MapFile::LoadFile(const std::string& filename) { impl_->LoadFile(filename); }
void MapFile::SaveFile(const std::string& filename) { impl_->SaveFile(filename); }
const std::string& MapFile::filename() const noexcept { return impl_->filename_; }
std::int32_t MapFile::FileSize() const noexcept { return Clamp32(impl_->fileSize_); }
std::string MapFile::BytesRead() const { return std::to_string(impl_->bytesRead_); }
std::string MapFile::LineNumber() const { return std::to_string(impl_->lineNumber_); }
bool MapFile::Busy() const noexcept { return impl_->busy_.load(std::memory_order_acquire); }
std::int32_t MapFile::TotalBrushCount() const noexcept { return impl_->TotalBrushCount(); }
std::int32_t MapFile::ProgressInterval() const noexcept { return impl_->progressInterval_; }
void MapFile::ProgressInterval(std::int32_t value) noexcept { impl_->progressInterval_ = value; }
void MapFile::Abort() noexcept { impl_->stop_.Abort(); }
const std::shared_ptr<OperationControl>& MapFile::Control() const noexcept { return impl_->stop_.Control(); }
void MapFile::Control(std::shared_ptr<OperationControl> value) noexcept { impl_->stop_.Use(std::move(value)); }
std::int32_t MapFile::HighestTarget() { return impl_->HighestTarget(); }
bool MapFile::ExtendedReading() const noexcept { return impl_->extendedReading_; }
void MapFile::ExtendedReading(bool value) noexcept { impl_->extendedReading_ = value; }
bool MapFile::ReplaceExisting() const noexcept { return impl_->replaceExisting_; }
void MapFile::ReplaceExisting(bool value) noexcept { impl_->replaceExisting_ = value; }
const std::string& MapFile::RawLine() const noexcept { return impl_->rawLine_; }

std::shared_ptr<MapFile> MapFile::Clone() {
    auto copy = CreateMapFile();
    copy->impl_->entities_ = Entities()->Clone();  // refused with 1002 while a load or save runs
    copy->impl_->filename_ = impl_->filename_;
    copy->impl_->progressInterval_ = impl_->progressInterval_;
    copy->impl_->extendedReading_ = impl_->extendedReading_;
    return copy;
}

std::shared_ptr<velkor::Entities> MapFile::Impl::Entities() {
    if (busy_.load(std::memory_order_relaxed)) RaiseError(messages::msgBusy, "Entities");
    if (!entities_) entities_ = std::make_shared<velkor::Entities>();
    return entities_;
}

// ---------------------------------------------------------------- operations

void MapFile::Impl::BeginOperation() {
    // A stop requested before this point stands: the first check point honours it.
    pace_.Start(progressInterval_);
    busy_.store(true, std::memory_order_release);
}

void MapFile::Impl::EndOperation(bool silent) {
    StopPiece();
    reader_.Close();
    writer_.Discard();  // nothing left to discard after a commit
    busy_.store(false, std::memory_order_release);
    if (!silent) ProgressHandler();
    operation_ = Operation::None;
}

void MapFile::Impl::CheckAbort() {
    if (log_) {
        PieceCheckPoint();
        return;
    }
    if (pace_.Due()) ProgressHandler();
    if (!stop_.RequestedAtCheckPoint()) return;
    stop_.Honoured();
    EndOperation(true);
    RaiseError(messages::msgAborted, "");
}

void MapFile::Impl::StopIfRequested() {
    if (!stop_.Requested()) return;
    stop_.Honoured();
    EndOperation(true);
    RaiseError(messages::msgAborted, "");
}

void MapFile::Impl::ProgressHandler() {
    double ratio;
    if (operation_ == Operation::Loading) {
        if (fileSize_ == 0) return;
        // A file that grew while it was read is still read whole at 100.
        ratio = static_cast<double>(std::min(bytesRead_, fileSize_)) / static_cast<double>(fileSize_);
    } else if (operation_ == Operation::Saving) {
        if (itemsTotal_ == 0) return;
        ratio = static_cast<double>(itemsWritten_) / static_cast<double>(itemsTotal_);
    } else {
        return;
    }
    const double percent = std::nearbyint(ratio * 100);
    if (!(percent >= 0 && percent <= 255)) return;
    const auto p = static_cast<std::uint8_t>(percent);
    stop_.Report(p);
    try {
        stop_.Offer([&](bool& abort) {
            if (operation_ == Operation::Loading) {
                if (owner_.FileLoading)
                    owner_.FileLoading(p, Clamp32(bytesRead_), Clamp32(fileSize_), Clamp32(lineNumber_), abort);
            } else if (owner_.FileSaving) {
                owner_.FileSaving(p, Clamp32(fileSize_), Clamp32(lineNumber_), abort);
            }
        });
    } catch (...) {
        // A client's handler cannot break the operation.
    }
}

void MapFile::Impl::Fail(std::int32_t message, std::string_view routine) {
    if (busy_) EndOperation(true);
    RaiseError(message, routine, {std::to_string(lineNumber_), rawLine_});
}

std::shared_ptr<Entity> MapFile::GetWorldspawn() {
    auto entities = Entities();
    for (const auto& entity : *entities)
        if (EqualsLower(entity->Classname(), "worldspawn")) return entity;
    return nullptr;
}

std::int32_t MapFile::Impl::TotalBrushCount() const noexcept {
    const velkor::Entities* entities = reading_ ? reading_ : entities_.get();
    if (!entities) return 0;
    std::int64_t total = reading_ ? pieceItems_ : 0;
    for (const auto& entity : *entities)
        if (const auto* brushes = entity->BrushesIfAny()) total += brushes->Count();
    return Clamp32(total);
}

std::int32_t MapFile::Impl::TargetNumber(const Entity& entity) {
    auto key = entity.FindKey("target");
    if (!key) key = entity.FindKey("targetname");
    return key ? maptext::LinkNameNumber(key->Value()) : 0;
}

std::int32_t MapFile::Impl::HighestTarget() {
    auto entities = Entities();
    std::int32_t highest = 0;
    for (const auto& entity : *entities) highest = std::max(highest, TargetNumber(*entity));
    return highest;
}

// ---------------------------------------------------------------- reading

void MapFile::Impl::LoadFile(const std::string& filename) {
    if (busy_) RaiseError(messages::msgBusy, "LoadFile");
    // A file without any line break is read as one line: empty or a comment, it is an empty map; anything
    // else is refused below as in any other file.
    const LineBreak kind = LineReader::Detect(filename);  // the system's error passes on unchanged

    lineBreak_ = kind == LineBreak::None ? LineBreak::CrLf : kind;
    filename_ = filename;
    lineNumber_ = bytesRead_ = fileSize_ = itemsRead_ = 0;
    operation_ = Operation::Loading;
    if (!entities_) entities_ = std::make_shared<velkor::Entities>();
    const auto entities = entities_;  // kept alive even if a client swaps the map's collection meanwhile
    // Read into a document of its own, which takes the place of the map's contents only once the whole file
    // is read: a load that fails or is aborted leaves the map as it was. The collection object stays the one
    // that clients hold.
    const auto read = std::make_shared<velkor::Entities>();

    BeginOperation();
    reading_ = read.get();
    try {
        reader_.Open(filename);
        fileSize_ = reader_.Size();
        StopIfRequested();  // requested before the load began: nothing is read, not even a faulty first line
        StartPiece(filename);
        ReadEntities(*read);
    } catch (...) {
        reading_ = nullptr;
        pieceItems_ = 0;
        if (busy_) EndOperation(true);
        throw;
    }
    reading_ = nullptr;
    pieceItems_ = 0;
    entities->Swap(*read);
    EndOperation(false);
}

void MapFile::Impl::ReadEntities(velkor::Entities& entities) {
    while (!reader_.AtEnd()) {
        if (piece_ && AtBoundary(entities, nullptr, 0)) return;
        ReadLine();
        const std::string_view line = Trim(current_);
        if (line == "{")
            LoadEntity(entities);
        else if (!IsBlank(line))
            FailNotAMap();  // outside the entities a map holds only blank lines and comments
    }
}

bool MapFile::Impl::IsBlank(std::string_view line) noexcept {
    return line.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

void MapFile::Impl::FailNotAMap() {
    if (busy_) EndOperation(true);
    // The line itself is left out: in a file that is not text it may be megabytes of binary.
    RaiseError(messages::msgNotAMapFile, "LoadFile", {std::to_string(lineNumber_)});
}

void MapFile::Impl::FailUnexpectedEnd(std::string_view routine, std::string_view item, std::int64_t beganAt) {
    if (beganAt < 0) throw EntityLeftOpen{};
    if (busy_) EndOperation(true);
    RaiseError(messages::msgUnexpectedEnd, routine, {std::to_string(beganAt), std::string(item)});
}

void MapFile::Impl::ReadLine() {
    if (!reader_.ReadLine(lineBreak_, rawLine_) && lineBreak_ != LineBreak::Lf) {
        if (busy_) EndOperation(true);
        Raise(ErrorCode::EndOfInput);
    }
    ++lineNumber_;
    bytesRead_ = reader_.Consumed();
    // No text file holds a NUL byte.
    if (std::memchr(rawLine_.data(), '\0', rawLine_.size())) FailNotAMap();
    current_ = StripComment(rawLine_);
    // Editors on some systems begin a UTF-8 file with a byte-order mark; the map begins after it.
    if (lineNumber_ == 1 && current_.starts_with(kByteOrderMark)) current_.remove_prefix(kByteOrderMark.size());
    if (extendedReading_) BlankTabs();
}

void MapFile::Impl::ReadItemLine(std::string_view routine, std::string_view item, std::int64_t beganAt) {
    if (reader_.AtEnd()) FailUnexpectedEnd(routine, item, beganAt);
    ReadLine();
}

void MapFile::Impl::LoadEntity(velkor::Entities& entities) {
    const std::int64_t entityLine = lineNumber_;
    const auto entity = entities.Add();
    ReadEntityBody(entities, *entity, entityLine);
}

void MapFile::Impl::ReadEntityBody(velkor::Entities& entities, Entity& entityRef, std::int64_t entityLine) {
    Entity* const entity = &entityRef;
    for (;;) {
        if (reader_.AtEnd()) FailUnexpectedEnd("LoadEntity", "entity", entityLine);
        if (piece_ && AtBoundary(entities, entity, entityLine)) return;
        ReadLine();
        const std::string_view line = Trim(current_);
        if (line == "{") {
            const velkor::Brushes* items = entity->BrushesIfAny();
            const std::int32_t before = items ? items->Count() : 0;
            itemLine_ = lineNumber_;
            ReadItemLine("LoadEntity", "brush", itemLine_);
            const std::string_view item = Trim(current_);
            if (EqualsLower(item, "patchdef2")) {
                LoadPatchDef2(*entity);
            } else if (EqualsLower(item, "brushdef")) {
                if (extendedReading_)
                    LoadBrushDefBlock(*entity);
                else
                    LoadBrushDef(*entity);
            } else if (item != "}") {
                if (extendedReading_)
                    LoadEditorBrush(*entity);
                else
                    LoadBrush(*entity);
            }
            items = entity->BrushesIfAny();
            itemsRead_ += (items ? items->Count() : 0) - before;
            CheckAbort();
            continue;
        }
        if (line == "}") {
            CheckAbort();
            return;
        }
        if (line.empty()) continue;

        // Quotes go, and so do line-break characters that the file's kind of break leaves in a line (a CR in a
        // file of LF breaks): no key may hold them.
        scratch_.clear();
        for (char c : line)
            if (c != '"' && c != '\r' && c != '\n') scratch_.push_back(c);
        std::string_view rest = scratch_;
        const std::string_view name = maptext::SplitFirst(rest, ' ');
        if (entityLine < 0) PieceKey(name);
        const auto& keys = entity->Keys();
        if (keys->Exists(name)) Fail(messages::msgDuplicateKey, "LoadEntity");
        keys->Add(name, std::string(rest));
    }
}

std::string_view MapFile::Impl::Tokens(std::string_view line) {
    scratch_.clear();
    for (char c : line)
        if (c != '(' && c != ')') scratch_.push_back(c);
    return scratch_;
}

bool MapFile::Impl::ParseFaceLine(std::string_view line, face_t& face) {
    FaceTokenStream tokens(line);
    face.planepts.resize(3);
    for (vec3_t& p : face.planepts)
        if (!NextNumber(tokens, p.x) || !NextNumber(tokens, p.y) || !NextNumber(tokens, p.z)) return false;
    texdef_t& t = face.texdef;
    t.texture.assign(tokens.Next());
    OptionalNumber(tokens, t.hShift);
    OptionalNumber(tokens, t.vShift);
    OptionalNumber(tokens, t.Rotation);
    OptionalNumber(tokens, t.hScale);
    OptionalNumber(tokens, t.vScale);
    OptionalInt32(tokens, t.ContentFlags);
    OptionalInt32(tokens, t.SurfaceFlags);
    OptionalInt32(tokens, t.LightingFlags);
    return true;
}

void MapFile::Impl::LoadBrush(Entity& entity) {
    const auto brush = entity.Brushes()->AddBrush();
    // The scratch faces stay between brushes, texture names' storage included; a face line sets every value
    // the store takes, and the store makes the planes.
    std::size_t count = 0;
    for (;;) {
        if (reader_.AtEnd()) FailUnexpectedEnd("LoadBrush", "brush", itemLine_);
        if (count == scratchFaces_.size()) scratchFaces_.emplace_back();
        face_t& face = scratchFaces_[count++];
        face.st.clear();
        // Valve 220 axes in brackets are read only in the extended reading: here they would land in the
        // classic fields.
        if (current_.find('[') != std::string_view::npos || !ParseFaceLine(current_, face))
            Fail(messages::msgUnexpectedData, "LoadBrush");
        ReadLine();
        if (Trim(current_) == "}") break;
    }
    brush->Store().Assign(scratchFaces_.data(), count, FaceStore::Planes::FromPoints);
}

void MapFile::Impl::LoadPatchDef2(Entity& entity) {
    constexpr std::string_view routine = "LoadPatchDef2";
    const auto patch = entity.Brushes()->AddPatchDef2();
    auto fail = [&] { Fail(messages::msgUnexpectedData, routine); };
    auto readLine = [&] { ReadItemLine(routine, "patchDef2", itemLine_); };

    readLine();
    if (Trim(current_) != "{") fail();
    readLine();
    patch->texture(std::string(Trim(current_)));

    readLine();
    {
        // Header values are separated by single spaces: runs are not collapsed here.
        std::string_view header = Trim(Tokens(current_));
        auto next = [&](std::int64_t min, std::int64_t max) {
            std::int64_t v = 0;
            if (!maptext::TryParseMapInteger(maptext::SplitFirst(header, ' '), min, max, v)) fail();
            return v;
        };
        patch->width(static_cast<std::uint8_t>(next(0, 255)));
        patch->height(static_cast<std::uint8_t>(next(0, 255)));
        patch->contents(static_cast<std::int32_t>(next(INT32_MIN, INT32_MAX)));
        patch->flags(static_cast<std::int32_t>(next(INT32_MIN, INT32_MAX)));
        patch->Value(static_cast<std::int32_t>(next(INT32_MIN, INT32_MAX)));
    }

    readLine();
    if (Trim(current_) != "(") fail();
    readLine();

    const std::size_t height = patch->height();
    std::vector<face_t> rows;
    for (;;) {
        if (reader_.AtEnd()) FailUnexpectedEnd(routine, "patchDef2", itemLine_);
        if (height == 0) fail();
        FaceTokenStream tokens(current_);
        face_t& row = rows.emplace_back();
        row.planepts.resize(height);
        row.st.resize(height);
        for (std::size_t j = 0; j < height; ++j) {
            vec3_t& p = row.planepts[j];
            st_t& s = row.st[j];
            if (!NextNumber(tokens, p.x) || !NextNumber(tokens, p.y) || !NextNumber(tokens, p.z) ||
                !NextNumber(tokens, s.s) || !NextNumber(tokens, s.t))
                fail();
        }
        readLine();
        if (Trim(current_) == ")") break;
    }
    patch->facesRef() = std::move(rows);

    // The closing braces of the patch block and of the brush item, unread.
    readLine();
    readLine();
}

void MapFile::Impl::LoadBrushDef(Entity&) { Fail(messages::msgBrushPrimitives, "LoadBrushDef"); }

}  // namespace velkor
