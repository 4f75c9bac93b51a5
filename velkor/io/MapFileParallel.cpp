// A big file's load on two threads. The second thread looks near the middle of the file for the start of a
// brush item or an entity, counts the lines before it, and reads from there to the end into a document of its
// own, logging the check points and key lines it passes. This thread reads the first part as always; once its
// reader stands at that line in the state the second thread assumed (same byte, same line number, inside an
// entity or between entities), it goes through the log as if it read those lines itself, so that events,
// stops and errors come in file order with the numbers of a single-threaded read, then appends the second
// document. Where the guess was wrong (an odd file), the second thread's work is dropped and this thread
// reads on alone: the result is the single-threaded one in every case.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "velkor/text/MapTextRules.h"
#include "velkor/io/detail/MapFileImpl.h"
#include "velkor/model/MessageTable.h"

namespace velkor {

namespace detail {
namespace {
// Below a few megabytes a thread's start and the scan are not worth their cost.
std::atomic<std::int64_t> minimumBytes{std::int64_t{4} << 20};
std::atomic<bool> evenOnOneCore{false};
std::atomic<std::int64_t> joined{0};
}  // namespace

ParallelReading SetParallelReading(ParallelReading settings) noexcept {
    ParallelReading previous{minimumBytes.exchange(settings.minimumBytes),
                             evenOnOneCore.exchange(settings.evenOnOneCore)};
    return previous;
}

std::int64_t ParallelReadsJoined() noexcept { return joined.load(); }
}  // namespace detail

namespace {
constexpr std::int64_t kUnknown = INT64_MAX;  // the second thread has not yet found its start
constexpr std::int64_t kNone = -1;            // nor will it
constexpr std::size_t kBatch = 512;           // check points handed over at once
// How far past the middle the start is looked for before the second thread gives up.
constexpr std::int64_t kSearchLimit = std::int64_t{16} << 20;

class FileHandle {
public:
    explicit FileHandle(const std::string& path) noexcept : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const noexcept { return fd_; }

private:
    int fd_;
};

// The line breaks in the file's first `end` bytes, counted as the reader splits lines; -1 when the file
// cannot be read or the count is given up.
std::int64_t CountLines(const std::string& path, std::int64_t end, char stop, const std::atomic<bool>& quit) {
    FileHandle file(path);
    if (file.fd() < 0) return -1;
    std::vector<char> block(std::size_t{1} << 20);
    std::int64_t lines = 0;
    for (std::int64_t at = 0; at < end;) {
        if (quit.load(std::memory_order_relaxed)) return -1;
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, std::ssize(block)));
        const ssize_t n = ::pread(file.fd(), block.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        lines += std::count(block.data(), block.data() + n, stop);
        at += n;
    }
    return lines;
}

// A line as the reader sees its contents: without its comment, tabs as blanks in the extended reading, without
// blanks at its ends.
std::string_view Contents(std::string& line, bool extended) {
    std::string_view text = maptext::StripComment(line);
    if (extended && text.find('\t') != std::string_view::npos) {
        line.assign(text);
        std::replace(line.begin(), line.end(), '\t', ' ');
        text = line;
    }
    return maptext::Trim(text);
}
}  // namespace

struct MapFile::Impl::Piece {
    struct Record {
        std::int64_t bytes;
        std::int64_t line;
        std::int64_t items;  // brush items read so far
        // Places in the texts of the record's batch: the raw line, when it changed since the record before,
        // and the name of a key line; -1 for none.
        std::int32_t raw;
        std::int32_t key;
    };
    // Handed over whole, so that the log never grows by copying.
    struct Batch {
        std::vector<Record> records;
        std::vector<std::string> texts;
    };
    enum class Outcome { Running, Read, Failed, EntityLeftOpen, Stopped };

    explicit Piece(Impl& owner) : stop(owner.stop_), worker(std::make_unique<Impl>(owner.owner_)) {}
    ~Piece() {
        quit.store(true, std::memory_order_relaxed);
        if (thread.joinable()) thread.join();
    }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    // On the second thread: what it logged goes over, with its outcome once it is done.
    void HandOver(Outcome end = Outcome::Running) {
        {
            std::lock_guard lock(mutex);
            if (!local.records.empty()) shared.push_back(std::move(local));
            if (end != Outcome::Running) outcome = end;
        }
        local = {};
        local.records.reserve(kBatch);
        ready.notify_one();
    }

    void Publish(std::int64_t at) {
        {
            std::lock_guard lock(mutex);
            boundary.store(at, std::memory_order_release);
        }
        ready.notify_one();
    }

    // The start of the second thread's part, published once found with the two below; kNone for none.
    std::atomic<std::int64_t> boundary{kUnknown};
    std::int64_t linesBefore = 0;
    bool inEntity = false;

    std::atomic<bool> quit{false};  // this thread no longer needs the second thread's part
    const operation::StopRequest& stop;

    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Batch> shared;            // under mutex
    Outcome outcome = Outcome::Running;  // under mutex
    Batch local;                         // the second thread's, not yet handed over
    std::string lastRaw;  // the raw line of the last record, on the second thread
    bool logged = false;

    std::unique_ptr<Impl> worker;
    Entity continuation;  // what the second thread read of an entity begun before its part
    velkor::Entities entities;
    std::exception_ptr error;
    std::thread thread;
};

// Here, where a piece is a complete type.
MapFile::Impl::Impl(MapFile& owner) noexcept : owner_(owner) {}
MapFile::Impl::~Impl() = default;

void MapFile::Impl::StopPiece() noexcept { piece_.reset(); }

void MapFile::Impl::StartPiece(const std::string& filename) {
    if (fileSize_ < detail::minimumBytes.load()) return;
    if (!detail::evenOnOneCore.load() && std::thread::hardware_concurrency() <= 1) return;
    auto piece = std::make_unique<Piece>(*this);
    Impl& worker = *piece->worker;
    worker.extendedReading_ = extendedReading_;
    worker.lineBreak_ = lineBreak_;
    worker.fileSize_ = fileSize_;
    worker.log_ = piece.get();
    try {
        piece->thread = std::thread([&worker, p = piece.get(), filename] { worker.RunPiece(*p, filename); });
    } catch (const std::system_error&) {
        return;  // no thread to be had: read alone
    }
    piece_ = std::move(piece);
}

void MapFile::Impl::RunPiece(Piece& piece, const std::string& filename) {
    using Outcome = Piece::Outcome;
    const char stop = lineBreak_ == LineBreak::Lf ? '\n' : '\r';
    try {
        // The first line that opens a brush item after a closed one, or an entity after a closed one, from the
        // middle on.
        reader_.Open(filename);
        reader_.Seek(fileSize_ / 2);
        std::string line;
        reader_.ReadLine(lineBreak_, line);  // the rest of a line begun before the middle
        std::int64_t boundary = kNone;
        std::int64_t candidate = -1;
        bool afterClose = false;
        for (;;) {
            const std::int64_t start = reader_.Consumed();
            if (start - fileSize_ / 2 > kSearchLimit || piece.quit.load(std::memory_order_relaxed)) break;
            if (!reader_.ReadLine(lineBreak_, line)) break;
            const std::string_view text = Contents(line, extendedReading_);
            if (text.empty()) continue;
            if (candidate >= 0) {
                const bool item = text.front() == '(' || text::EqualsIgnoreCase(text, "patchdef2") ||
                                  text::EqualsIgnoreCase(text, "brushdef");
                // After an entity's "{": a key, its first brush item, or its end.
                if (item || text.front() == '"' || text == "{" || text == "}") {
                    boundary = candidate;
                    piece.inEntity = item;
                    break;
                }
                candidate = -1;
            }
            if (text == "{" && afterClose) candidate = start;
            afterClose = text == "}";
        }
        if (boundary != kNone) {
            piece.linesBefore = CountLines(filename, boundary, stop, piece.quit);
            if (piece.linesBefore < 0) boundary = kNone;
        }
        piece.Publish(boundary);
        if (boundary == kNone) {
            reader_.Close();
            return;
        }

        reader_.Seek(boundary);
        lineNumber_ = piece.linesBefore;
        if (piece.inEntity) ReadEntityBody(piece.entities, piece.continuation, -1);
        ReadEntities(piece.entities);
        piece.HandOver(Outcome::Read);
    } catch (const EntityLeftOpen&) {
        piece.HandOver(Outcome::EntityLeftOpen);
    } catch (const PieceStopped&) {
        piece.HandOver(Outcome::Stopped);
    } catch (...) {
        piece.error = std::current_exception();
        if (piece.boundary.load() == kUnknown) piece.Publish(kNone);
        piece.HandOver(Outcome::Failed);
    }
    reader_.Close();
}

std::int32_t MapFile::Impl::PieceText(std::string_view text) {
    log_->local.texts.emplace_back(text);
    return static_cast<std::int32_t>(log_->local.texts.size() - 1);
}

std::int32_t MapFile::Impl::PieceRawLine() {
    if (log_->logged && log_->lastRaw == rawLine_) return -1;
    log_->logged = true;
    log_->lastRaw = rawLine_;
    return PieceText(rawLine_);
}

void MapFile::Impl::PieceCheckPoint() {
    log_->local.records.push_back({bytesRead_, lineNumber_, itemsRead_, PieceRawLine(), -1});
    if (log_->local.records.size() >= kBatch) log_->HandOver();
    if (log_->quit.load(std::memory_order_relaxed) || log_->stop.Requested()) throw PieceStopped{};
}

void MapFile::Impl::PieceKey(std::string_view name) {
    const std::int32_t raw = PieceRawLine();
    log_->local.records.push_back({bytesRead_, lineNumber_, itemsRead_, raw, PieceText(name)});
}

bool MapFile::Impl::AtBoundary(velkor::Entities& entities, Entity* open, std::int64_t entityLine) {
    std::int64_t boundary = piece_->boundary.load(std::memory_order_acquire);
    const std::int64_t at = reader_.Consumed();
    if (boundary == kUnknown && at >= fileSize_ / 2) {
        // The second thread begins after the middle: wait for where, which a short scan tells.
        std::unique_lock lock(piece_->mutex);
        piece_->ready.wait(lock, [&] { return piece_->boundary.load(std::memory_order_acquire) != kUnknown; });
        boundary = piece_->boundary.load(std::memory_order_acquire);
    }
    if (at < boundary) return false;
    if (at == boundary && lineNumber_ == piece_->linesBefore && (open != nullptr) == piece_->inEntity) {
        JoinPiece(entities, open, entityLine);
        return true;
    }
    piece_.reset();  // not where the second thread began: this one reads on alone
    return false;
}

void MapFile::Impl::JoinPiece(velkor::Entities& entities, Entity* open, std::int64_t entityLine) {
    using Outcome = Piece::Outcome;
    detail::joined.fetch_add(1, std::memory_order_relaxed);
    reader_.Close();
    Piece& piece = *piece_;
    Outcome outcome = Outcome::Running;
    for (;;) {
        Piece::Batch batch;
        {
            std::unique_lock lock(piece.mutex);
            piece.ready.wait(lock, [&] { return !piece.shared.empty() || piece.outcome != Outcome::Running; });
            if (piece.shared.empty()) {
                outcome = piece.outcome;
                break;
            }
            batch = std::move(piece.shared.front());
            piece.shared.pop_front();
        }
        std::vector<std::string>& texts = batch.texts;
        for (const Piece::Record& r : batch.records) {
            bytesRead_ = r.bytes;
            lineNumber_ = r.line;
            pieceItems_ = r.items;
            if (r.raw >= 0) rawLine_ = std::move(texts[static_cast<std::size_t>(r.raw)]);
            if (r.key < 0) {
                CheckAbort();
                continue;
            }
            // A key of the entity begun before: it may repeat one read here.
            const velkor::Keys* have = open ? open->KeysIfAny() : nullptr;
            if (have && have->Exists(texts[static_cast<std::size_t>(r.key)]))
                Fail(messages::msgDuplicateKey, "LoadEntity");
        }
    }
    piece.thread.join();
    const Impl& worker = *piece.worker;
    lineNumber_ = worker.lineNumber_;
    bytesRead_ = worker.bytesRead_;
    rawLine_ = worker.rawLine_;
    switch (outcome) {
    case Outcome::Failed: {
        const std::exception_ptr error = piece.error;
        EndOperation(true);
        std::rethrow_exception(error);
    }
    case Outcome::EntityLeftOpen:
        FailUnexpectedEnd("LoadEntity", "entity", entityLine);
    case Outcome::Stopped:
        StopIfRequested();
        // Stopped only at a request, which stands until honoured: not reached.
        stop_.Honoured();
        EndOperation(true);
        messages::RaiseError(messages::msgAborted, "");
    case Outcome::Running:
    case Outcome::Read:
        break;
    }
    if (open) {
        if (const velkor::Brushes* items = piece.continuation.BrushesIfAny()) {
            const auto& into = open->Brushes();
            for (const auto& item : *items) into->AddSilent(item);
        }
        if (const velkor::Keys* read = piece.continuation.KeysIfAny()) {
            const auto& into = open->Keys();
            for (const auto& key : *read) into->Add(key->Name(), key->Value());
        }
    }
    for (const auto& entity : piece.entities) entities.AddSilent(entity);
    pieceItems_ = 0;
    piece_.reset();
}

}  // namespace velkor
