// A whole map's brush faces as flat arrays, read in one call without a Python object per face, and handed to
// numpy (or memoryview) through the buffer protocol without a copy.
#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Bindings.h"
#include "Ownership.h"
#include "velkor/geometry/BrushGeometry.h"
#include "velkor/io/MapFile.h"

namespace velkor::python {

namespace {

// Leaves the values of resize() unset: every one is written once after, and setting them to zero first would
// touch all of a whole map's arrays one time more.
template <class T>
struct Unset : std::allocator<T> {
    // std::allocator<T> in C++17 has its own rebind giving std::allocator<U>, which
    // allocator_traits would inherit; this keeps rebound allocators Unset.
    template <class U>
    struct rebind {
        using other = Unset<U>;
    };
    Unset() = default;
    // Rebinding needs a converting constructor; Unset has no state, so there is nothing to copy.
    template <class U>
    Unset(const Unset<U>&) noexcept {}
    // With no arguments the value is default-initialized, so a resize of doubles or int32s writes
    // nothing into the memory.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    // push_back and other calls with a value still construct it normally.
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// An n-dimensional array of float64 or int32 in C order.
struct Array {
    // Only one of reals and integers is filled, chosen by integral; the other stays empty.
    std::vector<double, Unset<double>> reals;
    std::vector<std::int32_t, Unset<std::int32_t>> integers;
    // The first dimension is the row count and stays 0 until Finish; the rest give each row's
    // layout, (0, 3, 3) for plane points.
    std::vector<py::ssize_t> shape;
    bool integral = false;

    Array() = default;
    // Rows are added later by resizing the vector directly; shape[0] is derived from its size in
    // Finish.
    Array(std::vector<py::ssize_t> s, bool isIntegral) : shape(std::move(s)), integral(isIntegral) {}

    // C-order strides are built from the last dimension outward: float64 of shape (F, 3, 3) gives
    // strides (72, 24, 8).
    py::buffer_info Buffer() {
        const py::ssize_t item = integral ? sizeof(std::int32_t) : sizeof(double);
        std::vector<py::ssize_t> strides(shape.size());
        py::ssize_t stride = item;
        for (std::size_t i = shape.size(); i-- > 0;) {
            strides[i] = stride;
            stride *= shape[i];
        }
        void* data = integral ? static_cast<void*>(integers.data()) : static_cast<void*>(reals.data());
        const std::string format = integral ? py::format_descriptor<std::int32_t>::format()
                                            : py::format_descriptor<double>::format();
        return py::buffer_info(data, item, format, static_cast<py::ssize_t>(shape.size()), shape, strides);
    }
    // The number of rows, as the first dimension is counted.
    void Finish() { shape[0] = static_cast<py::ssize_t>((integral ? integers.size() : reals.size()) / RowSize()); }
    // The product of every dimension after the first: 9 for (F, 3, 3), 1 for (F,) since the loop
    // then runs zero times.
    std::size_t RowSize() const {
        std::size_t size = 1;
        for (std::size_t i = 1; i < shape.size(); ++i) size *= static_cast<std::size_t>(shape[i]);
        return size;
    }
};

// Each array holds one row per face, in the same face order, except points, which holds one row
// per polygon corner.
struct FaceArrays {
    Array entity{{0}, true};
    Array brush{{0}, true};
    Array planepts{{0, 3, 3}, false};
    Array normal{{0, 3}, false};
    Array dist{{0}, false};
    Array texture{{0}, true};
    Array texdef{{0, 5}, false};
    Array flags{{0, 3}, true};
    Array points{{0, 3}, false};
    Array ends{{0}, true};
    std::vector<std::string> textures;
    // When false, points and ends stay empty and Finish sets their row counts to 0.
    bool polygons = false;
};

void AddPoint(std::vector<double, Unset<double>>& to, const vec3_t& p) {
    to.push_back(p.x);
    to.push_back(p.y);
    to.push_back(p.z);
}

// Fills the arrays row by row, each sized for every face beforehand (Size).
class FaceReader {
  public:
    explicit FaceReader(FaceArrays& arrays) : a_(arrays) {}

    void Read(const std::vector<face_t>& faces, std::int32_t entity, std::int32_t item) {
        for (const auto& face : faces) ReadFace(face, entity, item);
        if (!a_.polygons) return;
        // The polygons are computed per brush item from all its faces at once, after the face rows
        // are written.
        const auto shape = geometry::FaceWindings(faces);
        for (const auto& p : shape.points) AddPoint(a_.points.reals, p);
        const auto base = static_cast<std::int32_t>(pointsBefore_);
        // ReadFace has already advanced row_ past this item's faces, so row_ minus their count is
        // the ends row of the item's first face.
        std::int32_t* ends = a_.ends.integers.data() + (row_ - faces.size());
        // The item's own end offsets are shifted by the points of earlier items. Two six-sided
        // cubes of quadrilaterals give ends 4, 8, …, 24, then 28, …, 48.
        for (const auto end : shape.ends) *ends++ = base + static_cast<std::int32_t>(end);
        pointsBefore_ += shape.points.size();
    }

  private:
    static void Put(double* to, const vec3_t& p) {
        to[0] = p.x;
        to[1] = p.y;
        to[2] = p.z;
    }

    void ReadFace(const face_t& face, std::int32_t entity, std::int32_t item) {
        const std::size_t r = row_++;
        a_.entity.integers[r] = entity;
        a_.brush.integers[r] = item;
        // Nine values per row: three points of x, y, z.
        double* planepts = a_.planepts.reals.data() + 9 * r;
        std::size_t n = 0;
        // At most three points are stored; a face with fewer has the missing ones set to NaN by
        // the next loop.
        for (const auto& p : face.planepts) {
            if (n == 3) break;
            Put(planepts + 3 * n++, p);
        }
        for (; n < 3; ++n) Put(planepts + 3 * n, vec3_t{kNaN, kNaN, kNaN});
        Put(a_.normal.reals.data() + 3 * r, face.plane.normal);
        a_.dist.reals[r] = face.plane.dist;
        // The index is the map's size before any insertion, so first uses number textures 0, 1,
        // 2…: "a", "b", "a" give 0, 1, 0 and textures ["a", "b"].
        const auto [slot, added] = names_.try_emplace(face.texdef.texture, static_cast<std::int32_t>(names_.size()));
        if (added) a_.textures.push_back(face.texdef.texture);
        a_.texture.integers[r] = slot->second;
        const auto& t = face.texdef;
        double* texdef = a_.texdef.reals.data() + 5 * r;
        texdef[0] = t.hShift;
        texdef[1] = t.vShift;
        texdef[2] = t.Rotation;
        texdef[3] = t.hScale;
        texdef[4] = t.vScale;
        std::int32_t* flags = a_.flags.integers.data() + 3 * r;
        flags[0] = t.ContentFlags;
        flags[1] = t.SurfaceFlags;
        flags[2] = t.LightingFlags;
    }

    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // The arrays must already be sized by Size for every face; the reader writes through data()
    // and indexing without growing them.
    FaceArrays& a_;
    std::unordered_map<std::string, std::int32_t> names_;
    std::size_t row_ = 0;
    std::size_t pointsBefore_ = 0;
};

// The faces of a brush item, or null for a patch; a brush's are decoded into scratch.
const std::vector<face_t>* FacesOf(const BrushItem& item, std::vector<face_t>& scratch) {
    // A Brush keeps its faces in an encoded store and is decoded into scratch, which is
    // overwritten by the next brush, so the pointer lasts only until the next call.
    if (const auto* brush = dynamic_cast<const Brush*>(&item)) {
        brush->Store().ReadAll(scratch);
        return &scratch;
    }
    // A BrushDef's own face vector is used directly.
    if (const auto* brushDef = dynamic_cast<const BrushDef*>(&item)) return &brushDef->facesRef();
    return nullptr;
}

std::size_t FaceCount(const BrushItem& item) {
    // These counts must match what FacesOf yields, because Size allocates from them and ReadFace
    // writes without bounds checks.
    if (const auto* brush = dynamic_cast<const Brush*>(&item)) return brush->Store().size();
    if (const auto* brushDef = dynamic_cast<const BrushDef*>(&item)) return brushDef->facesRef().size();
    return 0;
}

// Every array at its final size from the start: growing them face by face costs more than reading the faces.
void Size(MapFile& map, FaceArrays& a) {
    std::size_t faces = 0;
    for (const auto& e : *map.Entities())
        for (const auto& item : *e->Brushes())
            faces += FaceCount(*item);
    // Each pair is an array and its values per row, so flags gets 3 × faces entries.
    for (auto [array, row] : {std::pair{&a.entity, 1}, {&a.brush, 1}, {&a.texture, 1}, {&a.flags, 3}})
        array->integers.resize(faces * static_cast<std::size_t>(row));
    for (auto [array, row] : {std::pair{&a.planepts, 9}, {&a.normal, 3}, {&a.dist, 1}, {&a.texdef, 5}})
        array->reals.resize(faces * static_cast<std::size_t>(row));
    if (a.polygons) a.ends.integers.resize(faces);
    // Points are only reserved because a polygon's corner count is known only once it is computed,
    // and AddPoint appends them.
    if (a.polygons) a.points.reals.reserve(faces * 4 * 3);  // most faces are quadrilaterals
}

void ReadMap(MapFile& map, FaceArrays& arrays, const OperationControl* control) {
    Size(map, arrays);
    FaceReader reader(arrays);
    std::int32_t entity = 0;
    std::vector<face_t> scratch;
    for (const auto& e : *map.Entities()) {
        std::int32_t item = 0;
        for (const auto& brushItem : *e->Brushes()) {
            // The control is checked before each brush item, patches included.
            if (control) control->Check("FaceArrays");
            if (const auto* faces = FacesOf(*brushItem, scratch)) reader.Read(*faces, entity, item);
            // The item index counts patches too, so brush numbers match the item's position in the
            // entity even though patches add no rows.
            ++item;
        }
        ++entity;
    }
    // All ten arrays, the polygon ones included, get their row counts here, after every row is
    // written.
    for (Array* a : {&arrays.entity, &arrays.brush, &arrays.planepts, &arrays.normal, &arrays.dist,
                     &arrays.texture, &arrays.texdef, &arrays.flags, &arrays.points, &arrays.ends})
        a->Finish();
}

void BindArrayClass(py::module_& m) {
    py::class_<Array>(m, "Array", py::buffer_protocol(),
                      "A float64 or int32 array of FaceArrays; numpy.asarray() or memoryview() reads it without "
                      "a copy.")
        .def_buffer(&Array::Buffer)
        .def_property_readonly(
            "shape", [](const Array& a) { return py::tuple(py::cast(a.shape)); }, "The size of each dimension.")
        .def("__len__", [](const Array& a) { return a.shape[0]; })
        .def(
            "tolist", [](py::handle self) -> py::object { return py::module_::import("builtins").attr("memoryview")(self).attr("tolist")(); },
            "The values as nested lists.")
        .def("__repr__", [](const Array& a) {
            return "<velkor.Array " + std::string(a.integral ? "int32" : "float64") + " " +
                   py::repr(py::tuple(py::cast(a.shape))).cast<std::string>() + ">";
        });
}

}  // namespace

void BindArrays(py::module_& m) {
    BindArrayClass(m);
    using Self = FaceArrays;
    // The getter returns a reference into the FaceArrays, so each property gives that object's own
    // array rather than a copy.
    const auto member = [](Array Self::*field) {
        return [field](Self& self) -> Array& { return self.*field; };
    };
    py::class_<FaceArrays>(m, "FaceArrays",
                           "The faces of every brush and brush-primitives item of a map (patches are not brushes), "
                           "one row per face in map order (MapFile.FaceArrays()).")
        .def_property_readonly("entity", member(&Self::entity), "int32 (F,): the face's entity, from 0.")
        .def_property_readonly("brush", member(&Self::brush), "int32 (F,): its brush item in the entity, from 0.")
        .def_property_readonly("planepts", member(&Self::planepts), "float64 (F, 3, 3): the three plane points.")
        .def_property_readonly("normal", member(&Self::normal), "float64 (F, 3): the plane's normal (outward).")
        .def_property_readonly("dist", member(&Self::dist), "float64 (F,): the plane's distance from the origin.")
        .def_property_readonly("texture", member(&Self::texture), "int32 (F,): the texture, as an index into textures.")
        .def_property_readonly("texdef", member(&Self::texdef),
                               "float64 (F, 5): hShift, vShift, Rotation, hScale, vScale.")
        .def_property_readonly("flags", member(&Self::flags),
                               "int32 (F, 3): ContentFlags, SurfaceFlags, LightingFlags.")
        .def_property_readonly("points", member(&Self::points),
                               "float64 (P, 3): every face's polygon, face after face (empty without polygons).")
        .def_property_readonly("ends", member(&Self::ends),
                               "int32 (F,): where face i's polygon ends in points; it starts at ends[i - 1] "
                               "(0 for the first). Empty without polygons.")
        .def_readonly("textures", &Self::textures, "The texture names, each once, in order of first use.")
        .def_readonly("polygons", &Self::polygons, "Whether points and ends were computed.")
        .def("__len__", [](const Self& a) { return a.entity.shape[0]; })
        .def("__repr__", [](const Self& a) {
            return "<velkor.FaceArrays of " + std::to_string(a.entity.shape[0]) + " faces>";
        });
}

// MapFile.FaceArrays, bound with the map.
py::object MapFaceArrays(const std::shared_ptr<MapFile>& map, bool polygons) {
    auto arrays = std::make_unique<FaceArrays>();
    arrays->polygons = polygons;
    // The operation is tied to the owner of this map.
    Operation op({OwnerOf(map)}, OperationKind::Walk, "FaceArrays");
    // The arrays are filled inside RunReleased under op, whose control the read checks per brush
    // item.
    RunReleased(op, [&] { ReadMap(*map, *arrays, op.Control().get()); });
    // Casting the unique_ptr gives the FaceArrays to Python, which owns it from then on.
    return py::cast(std::move(arrays));
}

}  // namespace velkor::python
