#include "velkor/model/MessageTable.h"

namespace velkor {

MessageTable::MessageTable(std::string title,
                           std::initializer_list<std::pair<const std::int32_t, std::string_view>> texts)
    : title_(std::move(title)), texts_(texts) {}

bool MessageTable::IsOwnMessage(std::int32_t number) const noexcept { return texts_.contains(number); }

std::string_view MessageTable::Text(std::int32_t number) const noexcept {
    auto it = texts_.find(number);
    return it == texts_.end() ? std::string_view{} : it->second;
}

std::string MessageTable::Format(std::int32_t number, const std::vector<std::string>& args) const {
    return messages::FillPlaceholders(std::string(Text(number)), args);
}

void MessageTable::RaiseError(std::int32_t number, std::string_view routine,
                              const std::vector<std::string>& args) const {
    // Every caller names a message of its own table: another number is a fault of the caller.
    if (!IsOwnMessage(number)) Raise(ErrorCode::InvalidArgument);
    std::string source = title_ + ": ";
    source += routine;
    throw Error(messages::ErrorBase + number, std::move(source), Format(number, args));
}

namespace messages {

const MessageTable& LibraryMessages() {
    static const MessageTable table{
        "Velkor",
        {
            {209, "Changed team item \"%1\" to \"%2\"."},
            {210, "Changed texture/shader from \"%1\" to \"%2\"."},
            {212, "Changed angle \"%1\" to \"%2\" on entity \"%3\"."},
            {214, "Changed light-color from \"%1\" to \"%2\""},
            {228, "Changed spawnflags on \"%1\" from \"%2\" to \"%3\"."},
            {229, "Changed value on entity \"%1\", key \"%2\" from \"%3\" to \"%4\"."},
            {230, "Autochanged red/blue messagevalue on entity \"%1\", from \"%2\" to \"%3\"."},
            {231, "Left texture \"%1\" unlocked on entity %2, brush %3, face %4: it cannot be locked."},
            {232, "Changed angles \"%1\" to \"%2\" on entity \"%3\"."},
            {233, "Changed angle \"%1\" to \"%2\" on entity \"%3\"; a model cannot be mirrored, so it was turned "
                  "to face the mirrored way."},
            {234, "Changed angles \"%1\" to \"%2\" on entity \"%3\"; a model cannot be mirrored, so it was "
                  "turned to face the mirrored way."},
            {313, "Changed \"%1\" from \"%2\" to \"%3\"."},
            {314, "Changed value on key \"%1\" from \"%2\" to \"%3\"."},
            {msgUnexpectedData, "Unexpected data. Line.nr: %1, Data: %2"},
            {msgBrushPrimitives, "Brush primitives not supported..."},
            {msgBusy, "The request can't be processed. Another process is currently still running."},
            {msgAborted, "Aborted action..."},
            {msgModelsNotInitialized, "Models-array not initialized..."},
            {msgTexturesNotInitialized, "Textures-array not initialized..."},
            {msgDuplicateKey, "Entity with duplicate key. Line.nr: %1, Data: %2"},
            {msgNotAMapFile, "Not a map file. Line.nr: %1"},
            {msgUnexpectedEnd, "Unexpected end of file inside the %2 beginning at Line.nr: %1"},
            {msgInvalidAxis, "Invalid axis: %1. The axis must be 0 (x), 1 (y) or 2 (z)."},
            {msgInvalidNumber, "Invalid %1: %2. A finite number is required."},
            {msgMissingTextureSizes,
             "Cannot convert classic brushes to brush primitives without the image sizes of %1 textures (%2)"},
            {msgInvalidKeyText, "Invalid key %1: %2. A key holds no double quote, NUL or line break."},
        }};
    return table;
}

namespace {

// How much longer than its own placeholders make it the filled text of a message may grow through
// placeholders inside the inserted texts.
constexpr std::size_t kCascadeAllowance = std::size_t{1} << 16;

// "%1", "%2", ... built by appending: GCC 12 at -O3 takes "%" + std::string for an overlapping copy.
std::string Placeholder(std::size_t number) {
    std::string placeholder(1, '%');
    placeholder += std::to_string(number);
    return placeholder;
}

// Each placeholder filled in the table's own text only; inserted texts stay as they are.
std::string FillTextOnly(std::string_view text, const std::vector<std::string>& args) {
    struct Piece {
        std::string_view text;
        bool inserted;
    };
    std::vector<Piece> pieces{{text, false}};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string placeholder = Placeholder(i + 1);
        std::vector<Piece> next;
        for (const Piece& piece : pieces) {
            if (piece.inserted) {
                next.push_back(piece);
                continue;
            }
            std::string_view rest = piece.text;
            for (auto pos = rest.find(placeholder); pos != std::string_view::npos; pos = rest.find(placeholder)) {
                next.push_back({rest.substr(0, pos), false});
                next.push_back({args[i], true});
                rest.remove_prefix(pos + placeholder.size());
            }
            next.push_back({rest, false});
        }
        pieces.swap(next);
    }
    std::string out;
    for (const Piece& piece : pieces) out += piece.text;
    return out;
}

}  // namespace

std::string FillPlaceholders(std::string text, const std::vector<std::string>& args) {
    // Text inserted for "%1" is searched for "%2" and later placeholders as well. A value full of
    // placeholders (a map's key value holding thousands of "%2") would multiply its size by the next
    // value's; when that would make the text much longer than filling the message's own placeholders does,
    // only those are filled.
    const std::string original = text;
    std::size_t limit = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string placeholder = Placeholder(i + 1);
        const std::string& with = args[i];
        std::size_t count = 0;
        for (auto pos = text.find(placeholder); pos != std::string::npos;
             pos = text.find(placeholder, pos + placeholder.size()))
            ++count;
        if (count == 0) continue;
        if (with.size() > placeholder.size()) {
            if (limit == 0) limit = FillTextOnly(original, args).size() + kCascadeAllowance;
            const std::size_t growth = with.size() - placeholder.size();
            if (text.size() > limit || count > (limit - text.size()) / growth) return FillTextOnly(original, args);
        }
        // One pass that builds the new text: replacing in place would move the rest of it at every hit.
        std::string filled;
        filled.reserve(text.size() - count * placeholder.size() + count * with.size());
        std::size_t from = 0;
        for (auto pos = text.find(placeholder); pos != std::string::npos; pos = text.find(placeholder, from)) {
            filled.append(text, from, pos - from).append(with);
            from = pos + placeholder.size();
        }
        filled.append(text, from, std::string::npos);
        text = std::move(filled);
    }
    return text;
}

bool IsOwnMessage(std::int32_t number) { return LibraryMessages().IsOwnMessage(number); }

void RaiseError(std::int32_t number, std::string_view routine, const std::vector<std::string>& args) {
    LibraryMessages().RaiseError(number, routine, args);
}

}  // namespace messages
}  // namespace velkor
