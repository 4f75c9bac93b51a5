#include "velkor/model/FaceStore.h"

#include <atomic>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "velkor/model/detail/PlaneMath.h"

namespace velkor {
namespace {

// ---------------------------------------------------------------- shared names

// Names are never dropped (a process sees a few thousand at most), so a name's index stays valid for good and
// reading one takes no lock: the slots live in chunks that never move, published before their index is.
class NameTable {
public:
    static NameTable& Instance() {
        static NameTable* const table = new NameTable;  // outlives every brush, static ones included
        return *table;
    }

    std::uint32_t Intern(std::string_view name) {
        // Faces in a row mostly share their texture: the last name this thread stored spares the lock.
        thread_local std::uint32_t last = 0;
        if (Name(last) == name) return last;
        const std::lock_guard lock(mutex_);
        if (const auto found = index_.find(name); found != index_.end()) return last = found->second;
        const std::uint32_t i = size_;
        const std::uint32_t chunk = i >> kChunkShift;
        if (chunk >= kChunks) throw std::length_error("too many texture names");
        std::string* slots = chunks_[chunk].load(std::memory_order_relaxed);
        if (!slots) {
            slots = new std::string[kChunkSize];
            chunks_[chunk].store(slots, std::memory_order_release);
        }
        std::string& slot = slots[i & kChunkMask];
        slot.assign(name);
        index_.emplace(std::string_view(slot), i);
        size_ = i + 1;
        return last = i;
    }

    const std::string& Name(std::uint32_t i) const noexcept {
        return chunks_[i >> kChunkShift].load(std::memory_order_acquire)[i & kChunkMask];
    }

    std::size_t Count() {
        const std::lock_guard lock(mutex_);
        return size_;
    }

private:
    // Index 0 is the empty name, which a fresh thread's cache points at.
    NameTable() {
        chunks_[0].store(new std::string[kChunkSize], std::memory_order_release);
        index_.emplace(std::string_view(Name(0)), 0);
        size_ = 1;
    }

    static constexpr std::uint32_t kChunkShift = 12;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkShift;
    static constexpr std::uint32_t kChunkMask = kChunkSize - 1;
    static constexpr std::uint32_t kChunks = 1u << 14;

    std::mutex mutex_;
    std::unordered_map<std::string_view, std::uint32_t> index_;
    std::uint32_t size_ = 0;
    std::atomic<std::string*> chunks_[kChunks] = {};
};

// ---------------------------------------------------------------- layout

// The allocation: a header, one record per face, then each face's further values in face order.
struct Header {
    std::uint32_t count;
    std::uint32_t bytes;  // of the whole allocation
};

// Numbers 0-8 are the first three points' coordinates, 9-13 the texdef's shifts, rotation and scales. A number
// whose bit is set in shape is a double among the face's further values, and its float here is unused.
struct Record {
    float numbers[14];
    std::int32_t flags[3];
    std::uint32_t name;
    std::uint32_t shape;
    std::uint32_t extra;  // offset of the face's further values after the records
};
static_assert(sizeof(Record) == 80);

constexpr std::uint32_t kNumbers = 14;
constexpr std::uint32_t kDoubleBits = (1u << kNumbers) - 1;
constexpr std::uint32_t kPlaneBit = 1u << 14;       // a plane not made from the points
constexpr std::uint32_t kStBit = 1u << 15;          // texture coordinates
constexpr std::uint32_t kMorePointsBit = 1u << 16;  // points beyond the third
constexpr std::uint32_t kCountShift = 24;           // points held in the record, 0-3

// The further values, in this order: the doubles of the set number bits in bit order; the plane (normal,
// distance, and its type in a word of its own); the texture coordinates (a count word, then s t pairs); the
// points beyond the third (a count word, then x y z).
constexpr std::size_t kWord = 8;
constexpr std::size_t kPlaneBytes = 5 * kWord;

bool AsFloat(double v, float& f) noexcept {
    if (!(std::fabs(v) <= double{FLT_MAX})) return false;  // beyond a float, infinite, or not a number
    f = static_cast<float>(v);
    return double{f} == v;
}

bool SameBits(const plane_t& a, const plane_t& b) noexcept {
    return std::bit_cast<std::uint64_t>(a.normal.x) == std::bit_cast<std::uint64_t>(b.normal.x) &&
           std::bit_cast<std::uint64_t>(a.normal.y) == std::bit_cast<std::uint64_t>(b.normal.y) &&
           std::bit_cast<std::uint64_t>(a.normal.z) == std::bit_cast<std::uint64_t>(b.normal.z) &&
           std::bit_cast<std::uint64_t>(a.dist) == std::bit_cast<std::uint64_t>(b.dist) && a.type == b.type;
}

void PutDouble(std::vector<std::byte>& out, double v) {
    const auto at = out.size();
    out.resize(at + kWord);
    std::memcpy(out.data() + at, &v, kWord);
}

void PutCount(std::vector<std::byte>& out, std::size_t n) {
    const auto at = out.size();
    out.resize(at + kWord);
    const auto word = static_cast<std::uint64_t>(n);
    std::memcpy(out.data() + at, &word, kWord);
}

double TakeDouble(const std::byte*& at) noexcept {
    double v;
    std::memcpy(&v, at, kWord);
    at += kWord;
    return v;
}

std::size_t TakeCount(const std::byte*& at) noexcept {
    std::uint64_t n;
    std::memcpy(&n, at, kWord);
    at += kWord;
    return static_cast<std::size_t>(n);
}

double* NumberSlot(face_t& face, std::uint32_t k) noexcept {
    if (k < 9) {
        vec3_t& p = face.planepts[k / 3];
        return k % 3 == 0 ? &p.x : k % 3 == 1 ? &p.y : &p.z;
    }
    texdef_t& t = face.texdef;
    double* const slots[] = {&t.hShift, &t.vShift, &t.Rotation, &t.hScale, &t.vScale};
    return slots[k - 9];
}

double Number(const face_t& face, std::uint32_t k) noexcept { return *NumberSlot(const_cast<face_t&>(face), k); }

const Header& HeaderOf(const std::byte* data) noexcept { return *reinterpret_cast<const Header*>(data); }
const Record* Records(const std::byte* data) noexcept {
    return reinterpret_cast<const Record*>(data + sizeof(Header));
}
const std::byte* Extra(const std::byte* data) noexcept {
    return data + sizeof(Header) + HeaderOf(data).count * sizeof(Record);
}

// Where the points beyond the third begin, past the doubles, the plane and the texture coordinates.
const std::byte* MorePoints(const std::byte* data, const Record& r) noexcept {
    const std::byte* at = Extra(data) + r.extra + static_cast<std::size_t>(std::popcount(r.shape & kDoubleBits)) * kWord;
    if (r.shape & kPlaneBit) at += kPlaneBytes;
    if (r.shape & kStBit) at += TakeCount(at) * 2 * kWord;
    return at;
}

std::byte* Allocate(std::size_t bytes) { return static_cast<std::byte*>(::operator new(bytes)); }
void Free(std::byte* data) noexcept { ::operator delete(data); }

}  // namespace

// ---------------------------------------------------------------- store

FaceStore::FaceStore(const FaceStore& other) {
    if (!other.data_) return;
    const std::size_t bytes = HeaderOf(other.data_).bytes;
    data_ = Allocate(bytes);
    std::memcpy(data_, other.data_, bytes);
}

FaceStore& FaceStore::operator=(const FaceStore& other) {
    if (this != &other) *this = FaceStore(other);
    return *this;
}

FaceStore& FaceStore::operator=(FaceStore&& other) noexcept {
    if (this != &other) {
        Free(data_);
        data_ = other.data_;
        other.data_ = nullptr;
    }
    return *this;
}

FaceStore::~FaceStore() { Free(data_); }

std::size_t FaceStore::size() const noexcept { return data_ ? HeaderOf(data_).count : 0; }

std::size_t FaceStore::Bytes() const noexcept { return data_ ? HeaderOf(data_).bytes : 0; }

void FaceStore::Assign(const face_t* faces, std::size_t count, bool planesFromPoints) {
    if (count == 0) {
        Free(data_);
        data_ = nullptr;
        return;
    }
    NameTable& names = NameTable::Instance();
    thread_local std::vector<Record> records;
    thread_local std::vector<std::byte> extra;
    records.resize(count);
    extra.clear();
    const std::size_t before = size();
    const Record* old = data_ ? Records(data_) : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const face_t& face = faces[i];
        Record& r = records[i];
        const std::size_t points = face.planepts.size();
        const auto held = static_cast<std::uint32_t>(points < 3 ? points : 3);
        r.shape = held << kCountShift;
        r.extra = static_cast<std::uint32_t>(extra.size());
        if (extra.size() > UINT32_MAX - (1u << 20)) throw std::length_error("brush too large");
        for (std::uint32_t k = 0; k < kNumbers; ++k) {
            r.numbers[k] = 0;
            if (k < 9 && k / 3 >= held) continue;
            const double v = Number(face, k);
            if (!AsFloat(v, r.numbers[k])) {
                r.shape |= 1u << k;
                PutDouble(extra, v);
            }
        }
        const texdef_t& t = face.texdef;
        r.flags[0] = t.ContentFlags;
        r.flags[1] = t.SurfaceFlags;
        r.flags[2] = t.LightingFlags;
        // A brush rewritten from its own faces mostly keeps each face's name: no lookup then.
        r.name = i < before && names.Name(old[i].name) == t.texture ? old[i].name : names.Intern(t.texture);
        if (!planesFromPoints) {
            plane_t made;
            if (points >= 3) detail::PlaneOfPoints(face.planepts[0], face.planepts[1], face.planepts[2], made);
            if (!SameBits(made, face.plane)) {
                r.shape |= kPlaneBit;
                for (double v : {face.plane.normal.x, face.plane.normal.y, face.plane.normal.z, face.plane.dist})
                    PutDouble(extra, v);
                PutCount(extra, face.plane.type);
            }
        }
        if (!face.st.empty()) {
            r.shape |= kStBit;
            PutCount(extra, face.st.size());
            for (const st_t& st : face.st) {
                PutDouble(extra, st.s);
                PutDouble(extra, st.t);
            }
        }
        if (points > 3) {
            r.shape |= kMorePointsBit;
            PutCount(extra, points - 3);
            for (std::size_t p = 3; p < points; ++p)
                for (double v : {face.planepts[p].x, face.planepts[p].y, face.planepts[p].z}) PutDouble(extra, v);
        }
    }
    const std::size_t bytes = sizeof(Header) + count * sizeof(Record) + extra.size();
    if (count > UINT32_MAX || bytes > UINT32_MAX) throw std::length_error("brush too large");
    std::byte* data = Allocate(bytes);
    Header header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(bytes)};
    std::memcpy(data, &header, sizeof header);
    std::memcpy(data + sizeof(Header), records.data(), count * sizeof(Record));
    if (!extra.empty()) std::memcpy(data + sizeof(Header) + count * sizeof(Record), extra.data(), extra.size());
    Free(data_);
    data_ = data;
}

void FaceStore::Read(std::size_t i, face_t& out) const {
    const Record& r = Records(data_)[i];
    const std::byte* at = Extra(data_) + r.extra;
    const std::uint32_t held = r.shape >> kCountShift;
    std::size_t more = 0;
    if (r.shape & kMorePointsBit) {
        const std::byte* points = MorePoints(data_, r);
        more = TakeCount(points);
    }
    out.planepts.resize(held + more);
    for (std::uint32_t k = 0; k < kNumbers; ++k) {
        if (k < 9 && k / 3 >= held) continue;
        *NumberSlot(out, k) = (r.shape & (1u << k)) ? TakeDouble(at) : double{r.numbers[k]};
    }
    texdef_t& t = out.texdef;
    t.texture.assign(NameTable::Instance().Name(r.name));
    t.ContentFlags = r.flags[0];
    t.SurfaceFlags = r.flags[1];
    t.LightingFlags = r.flags[2];
    out.plane = plane_t{};
    if (r.shape & kPlaneBit) {
        out.plane.normal.x = TakeDouble(at);
        out.plane.normal.y = TakeDouble(at);
        out.plane.normal.z = TakeDouble(at);
        out.plane.dist = TakeDouble(at);
        out.plane.type = static_cast<std::uint8_t>(TakeCount(at));
    } else if (held == 3) {
        detail::PlaneOfPoints(out.planepts[0], out.planepts[1], out.planepts[2], out.plane);
    }
    out.st.clear();
    if (r.shape & kStBit) {
        out.st.resize(TakeCount(at));
        for (st_t& st : out.st) {
            st.s = TakeDouble(at);
            st.t = TakeDouble(at);
        }
    }
    if (more) {
        at += kWord;  // the count, taken above
        for (std::size_t p = 3; p < 3 + more; ++p) {
            out.planepts[p].x = TakeDouble(at);
            out.planepts[p].y = TakeDouble(at);
            out.planepts[p].z = TakeDouble(at);
        }
    }
}

void FaceStore::ReadAll(std::vector<face_t>& out) const {
    const std::size_t count = size();
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) Read(i, out[i]);
}

std::size_t FaceStore::PointCount(std::size_t i) const noexcept {
    const Record& r = Records(data_)[i];
    std::size_t count = r.shape >> kCountShift;
    if (r.shape & kMorePointsBit) {
        const std::byte* at = MorePoints(data_, r);
        count += TakeCount(at);
    }
    return count;
}

vec3_t FaceStore::Point(std::size_t i, std::size_t point) const noexcept {
    const Record& r = Records(data_)[i];
    vec3_t p;
    if (point >= 3) {
        const std::byte* at = MorePoints(data_, r) + kWord + (point - 3) * 3 * kWord;
        p.x = TakeDouble(at);
        p.y = TakeDouble(at);
        p.z = TakeDouble(at);
        return p;
    }
    const std::byte* extra = Extra(data_) + r.extra;
    double* const slots[] = {&p.x, &p.y, &p.z};
    for (std::uint32_t c = 0; c < 3; ++c) {
        const auto k = static_cast<std::uint32_t>(point * 3 + c);
        if (r.shape & (1u << k)) {
            const std::byte* at = extra + static_cast<std::size_t>(std::popcount(r.shape & ((1u << k) - 1))) * kWord;
            *slots[c] = TakeDouble(at);
        } else {
            *slots[c] = double{r.numbers[k]};
        }
    }
    return p;
}

const std::string& FaceStore::TextureName(std::size_t i) const noexcept {
    return NameTable::Instance().Name(Records(data_)[i].name);
}

void FaceStore::TextureName(std::size_t i, std::string_view name) {
    reinterpret_cast<Record*>(data_ + sizeof(Header))[i].name = NameTable::Instance().Intern(name);
}

std::size_t detail::InternedNameCount() { return NameTable::Instance().Count(); }

}  // namespace velkor
