/*
 * Limit passes for reading and writing map text without building the library's structures, and
 * per-process caches of their inputs. BareParse reads 1 MB blocks, carries a split line across
 * blocks, and sums the numbers on lines that start with '('. BareFormat walks a loaded map's
 * brushes and patches and sends their numbers through BlockWriter, which buffers them into 1 MB
 * writes and then syncs and renames, as a save does. RealMaps finds the loadable real maps once,
 * and Loaded keeps each loaded map for the life of the process.
 */
#include "MapPasses.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>

#include "velkor/text/MapTextRules.h"

namespace bench {

double BareParse(const std::string& path) {
    std::vector<char> block(1 << 20);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + path);
    std::string carry;
    double sum = 0;
    // Only lines whose first non-space character is '(' count, which covers face lines and patch
    // rows. Parentheses and spaces separate tokens, and tokens that from_chars rejects, such as
    // texture names, are skipped; "( 1 2 3 )" adds 6.
    auto parseLine = [&sum](const char* p, const char* end) {
        while (p < end && *p == ' ') ++p;
        if (p == end || *p != '(') return;
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '(' || *p == ')')) ++p;
            const char* tokenEnd = p;
            while (tokenEnd < end && *tokenEnd != ' ') ++tokenEnd;
            double v;
            if (std::from_chars(p, tokenEnd, v).ec == std::errc{}) sum += v;
            p = tokenEnd;
        }
    };
    std::size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), f)) > 0) {
        const char* p = block.data();
        const char* end = p + n;
        // A line left unfinished by the previous block is completed here. If this block has no
        // line break at all, the whole block joins the carry and the next block is read.
        if (!carry.empty()) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', n));
            if (!nl) {
                carry.append(p, n);
                continue;
            }
            carry.append(p, nl);
            parseLine(carry.data(), carry.data() + carry.size());
            carry.clear();
            p = nl + 1;
        }
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
            if (!nl) {
                carry.assign(p, end);
                break;
            }
            // The '\r' of a CRLF ending is dropped before parsing.
            parseLine(p, nl > p && nl[-1] == '\r' ? nl - 1 : nl);
            p = nl + 1;
        }
    }
    std::fclose(f);
    return sum;
}

namespace {
// Collects text in a buffer and writes it to path + ".bare", renaming that file to path in Finish.
// The extra 4096 bytes reserved let the buffer take text past a full block before EndLine flushes
// it.
class BlockWriter {
public:
    explicit BlockWriter(const std::string& path) : temp_(path + ".bare"), path_(path) {
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) throw std::runtime_error("cannot write " + temp_);
        buffer_.reserve(kBlock + 4096);
    }
    void Number(double v) {
        char buf[velkor::maptext::kMaxNumberText];
        // FormatMapNumber fills buf and returns the length; every value is followed by a space.
        buffer_.append(buf, velkor::maptext::FormatMapNumber(v, buf));
        buffer_ += ' ';
    }
    void Integer(std::int32_t v) {
        char buf[16];
        buffer_.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
        buffer_ += ' ';
    }
    // Flushing happens only at line ends, so each write except the last is at least kBlock bytes
    // and ends on a line break.
    void EndLine() {
        buffer_ += "\r\n";
        if (buffer_.size() >= kBlock) Flush();
    }
    // The remaining buffer is written before fsync, and the rename comes after close. The return
    // value is the total number of bytes passed to write.
    std::int64_t Finish() {
        Flush();
        ::fsync(fd_);
        ::close(fd_);
        std::filesystem::rename(temp_, path_);
        return written_;
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    void Flush() {
        // A short write throws instead of retrying.
        if (::write(fd_, buffer_.data(), buffer_.size()) != static_cast<ssize_t>(buffer_.size()))
            throw std::runtime_error("write failed");
        written_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }
    std::string temp_, path_, buffer_;
    int fd_ = -1;
    std::int64_t written_ = 0;
};
}  // namespace

std::int64_t BareFormat(velkor::MapFile& map, const std::string& path) {
    BlockWriter out(path);
    // Entities without a brush list are skipped. Each face becomes one line of nine point numbers,
    // five texture numbers and three integer flags.
    for (const auto& entity : *map.Entities()) {
        const velkor::Brushes* brushes = entity->BrushesIfAny();
        if (!brushes) continue;
        for (const auto& item : *brushes) {
            if (const auto* brush = dynamic_cast<const velkor::Brush*>(item.get())) {
                // The vector is reused across brushes, so its storage is not allocated again for
                // each brush.
                thread_local std::vector<velkor::face_t> faces;
                brush->Store().ReadAll(faces, velkor::FaceStore::Parts::NoPlane);
                for (const velkor::face_t& face : faces) {
                    for (const velkor::vec3_t& p : face.planepts) {
                        out.Number(p.x);
                        out.Number(p.y);
                        out.Number(p.z);
                    }
                    const velkor::texdef_t& t = face.texdef;
                    for (double v : {t.hShift, t.vShift, t.Rotation, t.hScale, t.vScale}) out.Number(v);
                    for (std::int32_t v : {t.ContentFlags, t.SurfaceFlags, t.LightingFlags}) out.Integer(v);
                    out.EndLine();
                }
            } else if (const auto* patch = dynamic_cast<const velkor::PatchDef2*>(item.get())) {
                for (const velkor::face_t& row : patch->facesRef()) {
                    // Only indices present in both planepts and st are written, five numbers per
                    // control point.
                    for (std::size_t j = 0; j < row.planepts.size() && j < row.st.size(); ++j) {
                        const velkor::vec3_t& p = row.planepts[j];
                        for (double v : {p.x, p.y, p.z, row.st[j].s, row.st[j].t}) out.Number(v);
                    }
                    out.EndLine();
                }
            }
        }
    }
    return out.Finish();
}

std::int64_t FileBytes(const std::string& path) { return static_cast<std::int64_t>(std::filesystem::file_size(path)); }

const std::vector<std::string>& RealMaps() {
    static const std::vector<std::string> maps = [] {
        std::vector<std::string> found;
        // The error_code overload makes a missing folder yield an empty list instead of throwing.
        const std::filesystem::path dir = std::filesystem::path(SHARED_MAPS_DIR) / "real";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".map") continue;
            try {
                // Each candidate is fully loaded once just to confirm it loads; the map is not
                // kept.
                velkor::CreateMapFile()->LoadFile(entry.path().string());
                found.push_back(entry.path().string());
            } catch (...) {
                // A map the library refuses (brush primitives, damage) is no benchmark input.
            }
        }
        // Sorted largest first; the comparator reads the file sizes again on every comparison.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return FileBytes(a) > FileBytes(b); });
        return found;
    }();
    return maps;
}

// Recomputed from the file sizes on each call.
std::int64_t RealMapBytes() {
    std::int64_t total = 0;
    for (const auto& path : RealMaps()) total += FileBytes(path);
    return total;
}

velkor::MapFile& Loaded(const std::string& path) {
    static std::map<std::string, std::shared_ptr<velkor::MapFile>> maps;
    // operator[] inserts an empty pointer for a new path, and that pointer is filled and loaded
    // below. The map is never freed, so the returned reference stays valid for the rest of the
    // process.
    auto& map = maps[path];
    if (!map) {
        map = velkor::CreateMapFile();
        map->LoadFile(path);
    }
    return *map;
}

}  // namespace bench
