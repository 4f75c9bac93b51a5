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
    std::uint32_t count;     // read inline by FaceStore::size
    std::uint32_t bytes;     // in use
    std::uint32_t capacity;  // of the allocation
    std::uint32_t unused;
};
static_assert(sizeof(Header) == 16);

// Numbers 0-8 are the first three points' coordinates, 9-13 the texdef's shifts, rotation and scales. A number
// whose bit is set in shape is a double among the face's further values, and its float here is unused. The
// three flag words are zero on most faces (all of the generated map's, three in four of the real maps'): they
// too live among the further values when any is set, which saves 12 bytes on every other face.
struct Record {
    float numbers[14];
    std::uint32_t name;
    std::uint32_t shape;
    std::uint32_t extra;  // offset of the face's further values after the records
};
static_assert(sizeof(Record) == 68);

constexpr std::uint32_t kNumbers = 14;
constexpr std::uint32_t kDoubleBits = (1u << kNumbers) - 1;
constexpr std::uint32_t kPlaneBit = 1u << 14;       // a plane not made from the points
constexpr std::uint32_t kStBit = 1u << 15;          // texture coordinates
constexpr std::uint32_t kMorePointsBit = 1u << 16;  // points beyond the third
constexpr std::uint32_t kFlagsBit = 1u << 17;       // a flag word not zero
constexpr std::uint32_t kPlaneDoubleShift = 18;     // bits 18-21: which of a kept plane's values are doubles
constexpr std::uint32_t kCountShift = 24;           // points held in the record, 0-3

// The further values, in this order: the doubles of the set number bits in bit order; the plane (its type in
// a 4-byte word, then normal and distance, each a float or, where its bit says so, a double: a transform
// keeps the planes of its faces as loaded, mostly axial ones with whole distances); the flags (three 4-byte words); the texture coordinates (a
// count word, then s t pairs); the points beyond the third (a count word, then x y z).
constexpr std::size_t kWord = 8;
constexpr std::size_t kPlaneBytes = 4 + 4 * kWord;  // at most

std::size_t PlaneBytes(std::uint32_t shape) noexcept {
    return 4 + 4 * sizeof(float) + static_cast<std::size_t>(std::popcount((shape >> kPlaneDoubleShift) & 15u)) * 4;
}
constexpr std::size_t kFlagsBytes = 3 * sizeof(std::int32_t);

bool AsFloat(double v, float& f) noexcept {
    if (!(std::fabs(v) <= static_cast<double>(FLT_MAX))) return false;  // beyond a float, infinite, or not a number
    f = static_cast<float>(v);
    return static_cast<double>(f) == v;
}

bool SameBits(const plane_t& a, const plane_t& b) noexcept {
    return std::bit_cast<std::uint64_t>(a.normal.x) == std::bit_cast<std::uint64_t>(b.normal.x) &&
           std::bit_cast<std::uint64_t>(a.normal.y) == std::bit_cast<std::uint64_t>(b.normal.y) &&
           std::bit_cast<std::uint64_t>(a.normal.z) == std::bit_cast<std::uint64_t>(b.normal.z) &&
           std::bit_cast<std::uint64_t>(a.dist) == std::bit_cast<std::uint64_t>(b.dist) && a.type == b.type;
}

// Writes a face's further values into room grown beforehand for the largest a brush can need.
class ExtraWriter {
public:
    explicit ExtraWriter(std::byte* at) noexcept : start_(at), at_(at) {}
    void Double(double v) noexcept { Put(&v, kWord); }
    void Count(std::size_t n) noexcept {
        const auto word = static_cast<std::uint64_t>(n);
        Put(&word, kWord);
    }
    void Put(const void* v, std::size_t bytes) noexcept {
        std::memcpy(at_, v, bytes);
        at_ += bytes;
    }
    std::size_t Size() const noexcept { return static_cast<std::size_t>(at_ - start_); }

private:
    std::byte* start_;
    std::byte* at_;
};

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
    if (r.shape & kPlaneBit) at += PlaneBytes(r.shape);
    if (r.shape & kFlagsBit) at += kFlagsBytes;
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
    reinterpret_cast<Header*>(data_)->capacity = static_cast<std::uint32_t>(bytes);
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

std::size_t FaceStore::Bytes() const noexcept { return data_ ? HeaderOf(data_).bytes : 0; }

void FaceStore::Assign(const face_t* faces, std::size_t count, Planes planes) {
    if (count == 0) {
        Free(data_);
        data_ = nullptr;
        return;
    }
    if (count > UINT32_MAX / sizeof(Record)) throw std::length_error("brush too large");
    NameTable& names = NameTable::Instance();
    struct Scratch {
        std::vector<Record> records;
        std::vector<std::byte> extra;  // only grows: its bytes are written before they are read
    };
    thread_local Scratch scratch;
    std::vector<Record>& records = scratch.records;
    records.resize(count);
    std::size_t room = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const face_t& face = faces[i];
        const std::size_t more = face.planepts.size() > 3 ? face.planepts.size() - 3 : 0;
        room += kNumbers * kWord + kPlaneBytes + kFlagsBytes + 2 * kWord + face.st.size() * 2 * kWord +
                more * 3 * kWord;
    }
    if (scratch.extra.size() < room) scratch.extra.resize(room);
    ExtraWriter extra(scratch.extra.data());
    const std::size_t before = size();
    const Record* old = data_ ? Records(data_) : nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const face_t& face = faces[i];
        const texdef_t& t = face.texdef;
        Record& r = records[i];
        const std::size_t points = face.planepts.size();
        const auto held = static_cast<std::uint32_t>(points < 3 ? points : 3);
        r.shape = held << kCountShift;
        r.extra = static_cast<std::uint32_t>(extra.Size());
        double numbers[kNumbers] = {};
        for (std::uint32_t p = 0; p < held; ++p) {
            numbers[3 * p] = face.planepts[p].x;
            numbers[3 * p + 1] = face.planepts[p].y;
            numbers[3 * p + 2] = face.planepts[p].z;
        }
        numbers[9] = t.hShift;
        numbers[10] = t.vShift;
        numbers[11] = t.Rotation;
        numbers[12] = t.hScale;
        numbers[13] = t.vScale;
        for (std::uint32_t k = 0; k < kNumbers; ++k) {
            if (!AsFloat(numbers[k], r.numbers[k])) {
                r.shape |= 1u << k;
                r.numbers[k] = 0;
                extra.Double(numbers[k]);
            }
        }
        // A brush rewritten from its own faces mostly keeps each face's name: no lookup then.
        r.name = i < before && names.Name(old[i].name) == t.texture ? old[i].name : names.Intern(t.texture);
        if (planes != Planes::FromPoints) {
            plane_t made;
            if (planes == Planes::Check && points >= 3)
                detail::PlaneOfPoints(face.planepts[0], face.planepts[1], face.planepts[2], made);
            if (planes == Planes::AsGiven || !SameBits(made, face.plane)) {
                r.shape |= kPlaneBit;
                const std::uint32_t type = face.plane.type;
                extra.Put(&type, sizeof type);
                const plane_t& plane = face.plane;
                const double values[] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.dist};
                for (std::uint32_t k = 0; k < 4; ++k) {
                    float f;
                    if (AsFloat(values[k], f)) {
                        extra.Put(&f, sizeof f);
                    } else {
                        r.shape |= 1u << (kPlaneDoubleShift + k);
                        extra.Double(values[k]);
                    }
                }
            }
        }
        if (t.ContentFlags != 0 || t.SurfaceFlags != 0 || t.LightingFlags != 0) {
            r.shape |= kFlagsBit;
            const std::int32_t flags[] = {t.ContentFlags, t.SurfaceFlags, t.LightingFlags};
            extra.Put(flags, kFlagsBytes);
        }
        if (!face.st.empty()) {
            r.shape |= kStBit;
            extra.Count(face.st.size());
            for (const st_t& st : face.st) {
                extra.Double(st.s);
                extra.Double(st.t);
            }
        }
        if (points > 3) {
            r.shape |= kMorePointsBit;
            extra.Count(points - 3);
            for (std::size_t p = 3; p < points; ++p) {
                extra.Double(face.planepts[p].x);
                extra.Double(face.planepts[p].y);
                extra.Double(face.planepts[p].z);
            }
        }
    }
    const std::size_t bytes = sizeof(Header) + count * sizeof(Record) + extra.Size();
    if (bytes > UINT32_MAX) throw std::length_error("brush too large");
    // A brush stored again (by a transform, mostly) keeps its allocation while the faces fit and fill most
    // of it, and when it needs a new one gets a little room to spare for the values a transform may add. A
    // brush stored for the first time (by the reader) takes no more than it needs.
    const std::size_t capacity = data_ ? HeaderOf(data_).capacity : 0;
    const bool keep = bytes <= capacity && bytes >= capacity / 2;
    const std::size_t size = keep ? capacity : (data_ ? bytes + bytes / 8 : bytes);
    if (size > UINT32_MAX) throw std::length_error("brush too large");
    std::byte* data = keep ? data_ : Allocate(size);
    const Header header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(bytes),
                        static_cast<std::uint32_t>(size), 0};
    std::memcpy(data, &header, sizeof header);
    std::memcpy(data + sizeof(Header), records.data(), count * sizeof(Record));
    if (extra.Size() != 0)
        std::memcpy(data + sizeof(Header) + count * sizeof(Record), scratch.extra.data(), extra.Size());
    if (data != data_) {
        Free(data_);
        data_ = data;
    }
}

void FaceStore::Read(std::size_t i, face_t& out, Parts parts) const {
    const Record& r = Records(data_)[i];
    const std::byte* at = Extra(data_) + r.extra;
    const std::uint32_t held = r.shape >> kCountShift;
    std::size_t more = 0;
    if (r.shape & kMorePointsBit) {
        const std::byte* points = MorePoints(data_, r);
        more = TakeCount(points);
    }
    out.planepts.resize(held + more);
    double numbers[kNumbers];
    if (r.shape & kDoubleBits) {
        for (std::uint32_t k = 0; k < kNumbers; ++k)
            numbers[k] = (r.shape & (1u << k)) ? TakeDouble(at) : static_cast<double>(r.numbers[k]);
    } else {
        for (std::uint32_t k = 0; k < kNumbers; ++k) numbers[k] = static_cast<double>(r.numbers[k]);
    }
    for (std::uint32_t p = 0; p < held; ++p) out.planepts[p] = {numbers[3 * p], numbers[3 * p + 1], numbers[3 * p + 2]};
    texdef_t& t = out.texdef;
    t.hShift = numbers[9];
    t.vShift = numbers[10];
    t.Rotation = numbers[11];
    t.hScale = numbers[12];
    t.vScale = numbers[13];
    if (parts != Parts::Points) t.texture.assign(NameTable::Instance().Name(r.name));
    if (parts != Parts::All) {
        if (r.shape & kPlaneBit) at += PlaneBytes(r.shape);
    } else if (out.plane = plane_t{}; r.shape & kPlaneBit) {
        std::uint32_t type;
        std::memcpy(&type, at, sizeof type);
        at += sizeof type;
        double values[4];
        for (std::uint32_t k = 0; k < 4; ++k) {
            if (r.shape & (1u << (kPlaneDoubleShift + k))) {
                values[k] = TakeDouble(at);
            } else {
                float f;
                std::memcpy(&f, at, sizeof f);
                at += sizeof f;
                values[k] = static_cast<double>(f);
            }
        }
        out.plane.normal = {values[0], values[1], values[2]};
        out.plane.dist = values[3];
        out.plane.type = static_cast<std::uint8_t>(type);
    } else if (held == 3) {
        detail::PlaneOfPoints(out.planepts[0], out.planepts[1], out.planepts[2], out.plane);
    }
    std::int32_t flags[3] = {};
    if (r.shape & kFlagsBit) {
        std::memcpy(flags, at, kFlagsBytes);
        at += kFlagsBytes;
    }
    t.ContentFlags = flags[0];
    t.SurfaceFlags = flags[1];
    t.LightingFlags = flags[2];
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

void FaceStore::ReadAll(std::vector<face_t>& out, Parts parts) const {
    const std::size_t count = size();
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) Read(i, out[i], parts);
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
            *slots[c] = static_cast<double>(r.numbers[k]);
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
