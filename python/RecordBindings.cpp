// The plain records (vec3_t, face_t, ...): values that copy whole, compare by value and show their fields.
#include <pybind11/stl.h>

#include <cstdint>
#include <vector>

#include "Bindings.h"
#include "velkor/merge/BrushForms.h"
#include "velkor/model/Records.h"

namespace velkor::python {

namespace {

// Accepts any sequence of exactly three items. Each item is cast to double, so a non-number such
// as the "a" in (1, 2, "a") raises pybind11's cast_error.
vec3_t Vec3FromSequence(const py::sequence& s) {
    if (py::len(s) != 3) throw py::value_error("a point takes three numbers");
    return {s[0].cast<double>(), s[1].cast<double>(), s[2].cast<double>()};
}

double& Coordinate(vec3_t& v, std::int64_t index) {
    // -1 becomes 2 (z) and -3 becomes 0 (x); 3 or -4 raises IndexError. A reference is returned so
    // that __setitem__ writes through it.
    if (index < 0) index += 3;
    if (index < 0 || index > 2) RaiseIndexError();
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

// A sequence of three floats: indexing, len, iteration, equality with any sequence of three numbers, and the
// buffer protocol (numpy.asarray(v) is a float64 array of three).
void Vec3Sequence(py::class_<vec3_t>& vec3) {
    // The buffer below treats x, y and z as one contiguous array starting at x, which holds only
    // when the three doubles are laid out with no padding.
    static_assert(sizeof(vec3_t) == 3 * sizeof(double), "vec3_t is three packed doubles");
    // __contains__, index and count below compare coordinates with == exactly, so 0.1 + 0.2 is not
    // found in (0.3, 0, 0).
    vec3.def("__len__", [](const vec3_t&) { return 3; })
        .def("__getitem__", [](vec3_t& v, std::int64_t i) { return Coordinate(v, i); })
        .def("__getitem__",
             [](const vec3_t& v, const py::slice& slice) {
                 // Slicing is left to a tuple of the three values, so v[1:] returns the tuple (y,
                 // z), not a vec3_t.
                 const py::tuple all = py::make_tuple(v.x, v.y, v.z);
                 return py::object(all[slice]);
             })
        .def("__setitem__", [](vec3_t& v, std::int64_t i, double value) { Coordinate(v, i) = value; })
        .def("__iter__", [](const vec3_t& v) { return py::iter(py::make_tuple(v.x, v.y, v.z)); })
        .def("__contains__",
             [](const vec3_t& v, double value) { return v.x == value || v.y == value || v.z == value; })
        .def("__reversed__", [](const vec3_t& v) { return py::iter(py::make_tuple(v.z, v.y, v.x)); })
        .def("index",
             [](const vec3_t& v, double value) {
                 // The const_cast only lets Coordinate, which takes a non-const vec3_t, read a
                 // coordinate; nothing is written. Example: index(5.0) on (1, 5, 5) returns 1, the
                 // first match.
                 for (std::int64_t i = 0; i < 3; ++i)
                     if (Coordinate(const_cast<vec3_t&>(v), i) == value) return i;
                 throw py::value_error("vec3_t.index(x): x not in vec3_t");
             },
             py::arg("value"), "The first position of value; ValueError when there is none.")
        .def("count",
             [](const vec3_t& v, double value) {
                 // Each comparison counts 0 or 1, so for (0, 0, 1) count(0) is 2.
                 return int(v.x == value) + int(v.y == value) + int(v.z == value);
             },
             py::arg("value"), "How many coordinates equal value.")
        .def_buffer([](vec3_t& v) {
            // One dimension of three doubles with a stride of one double, pointing at the vector's
            // own x.
            return py::buffer_info(&v.x, sizeof(double), py::format_descriptor<double>::format(), 1, {3},
                                   {sizeof(double)});
        });
}

void BindVec3(py::module_& m) {
    py::class_<vec3_t> vec3(m, "vec3_t", py::buffer_protocol(),
                            "A point or direction in map units: a sequence of three floats x, y, z.");
    // All three coordinates default to 0.0, so vec3_t() is the origin.
    vec3.def(py::init([](double x, double y, double z) {
                 return vec3_t{x, y, z};
             }),
             py::arg("x") = 0.0, py::arg("y") = 0.0, py::arg("z") = 0.0)
        .def(py::init(&Vec3FromSequence), py::arg("xyz"))
        .def_readwrite("x", &vec3_t::x, "The x coordinate.")
        .def_readwrite("y", &vec3_t::y, "The y coordinate.")
        .def_readwrite("z", &vec3_t::z, "The z coordinate.");
    // Before the records' own equality, whose fallback is False for anything else: a tuple or list of three
    // numbers compares equal too.
    vec3.def(
        "__eq__", [](const vec3_t& a, const vec3_t& b) { return a == b; }, py::is_operator());
    // A str is a sequence too, so "abc" would pass the length test; it is ruled out first. A
    // sequence holding a non-number compares unequal instead of raising.
    vec3.def("__eq__", [](const vec3_t& v, const py::sequence& s) {
        if (py::isinstance<py::str>(s) || py::len(s) != 3) return false;
        try {
            return Vec3FromSequence(s) == v;
        } catch (const py::cast_error&) {
            return false;
        }
    });
    ValueProtocol(vec3, "vec3_t", {"x", "y", "z"});
    // Setting __hash__ to None makes vec3_t unhashable, so it can't be a dict key or a set member.
    vec3.attr("__hash__") = py::none();
    Vec3Sequence(vec3);
    // (x, y, z) wherever a point is asked for.
    py::implicitly_convertible<py::tuple, vec3_t>();
    // With these two, any argument or field that takes a vec3_t also takes a tuple or list,
    // converted through the sequence constructor; e.g. Brush.mins = (0, 0, -64).
    py::implicitly_convertible<py::list, vec3_t>();
}

void BindFaceRecords(py::module_& m) {
    py::class_<st_t> st(m, "st_t", "Texture coordinates of one patch control point.");
    // s and t default to 0.0.
    st.def(py::init([](double s, double t) {
               return st_t{s, t};
           }),
           py::arg("s") = 0.0, py::arg("t") = 0.0)
        .def_readwrite("s", &st_t::s)
        .def_readwrite("t", &st_t::t);
    ValueProtocol(st, "st_t", {"s", "t"});

    py::class_<texdef_t> texdef(m, "texdef_t",
                                "The texture of a brush face: name, shifts, rotation, scales, flags.");
    texdef.def(py::init<>());
    TextField(texdef, "texture", &texdef_t::texture);
    texdef.def_readwrite("hShift", &texdef_t::hShift)
        .def_readwrite("vShift", &texdef_t::vShift)
        .def_readwrite("Rotation", &texdef_t::Rotation)
        .def_readwrite("hScale", &texdef_t::hScale)
        .def_readwrite("vScale", &texdef_t::vScale)
        .def_readwrite("ContentFlags", &texdef_t::ContentFlags)
        .def_readwrite("SurfaceFlags", &texdef_t::SurfaceFlags)
        .def_readwrite("LightingFlags", &texdef_t::LightingFlags);
    ValueProtocol(texdef, "texdef_t",
                  {"texture", "hShift", "vShift", "Rotation", "hScale", "vScale", "ContentFlags",
                   "SurfaceFlags", "LightingFlags"});

    py::class_<plane_t> plane(m, "plane_t", "The plane of a brush face.");
    plane.def(py::init<>())
        .def_readwrite("normal", &plane_t::normal)
        .def_readwrite("dist", &plane_t::dist)
        .def_readwrite("type", &plane_t::type);
    ValueProtocol(plane, "plane_t", {"normal", "dist", "type"});

    py::class_<face_t> face(
        m, "face_t",
        "A brush face (three points, texdef, plane) or one row of a patch's control matrix "
        "(planepts and st). planepts and st read and set as whole lists of copies.");
    face.def(py::init<>())
        .def_property(
            "planepts",
            [](const face_t& f) { return std::vector<vec3_t>(f.planepts.begin(), f.planepts.end()); },
            [](face_t& f, const std::vector<vec3_t>& points) {
                // The setter clears planepts, then appends each point in order, so the face ends
                // up holding exactly the given points, however many there are.
                f.planepts.clear();
                for (const auto& p : points) f.planepts.push_back(p);
            })
        .def_readwrite("st", &face_t::st)
        .def_readwrite("texdef", &face_t::texdef)
        .def_readwrite("plane", &face_t::plane);
    ValueProtocol(face, "face_t", {"planepts", "st", "texdef", "plane"});

    py::class_<texmat_t> texmat(m, "texmat_t", "The texture matrix of a brush-primitive face.");
    texmat.def(py::init<>())
        .def_readwrite("xx", &texmat_t::xx)
        .def_readwrite("xy", &texmat_t::xy)
        .def_readwrite("xz", &texmat_t::xz)
        .def_readwrite("yx", &texmat_t::yx)
        .def_readwrite("yy", &texmat_t::yy)
        .def_readwrite("yz", &texmat_t::yz);
    ValueProtocol(texmat, "texmat_t", {"xx", "xy", "xz", "yx", "yy", "yz"});

    py::class_<texaxes_t> texaxes(m, "texaxes_t", "The Valve 220 texture axes of a face.");
    texaxes.def(py::init<>()).def_readwrite("u", &texaxes_t::u).def_readwrite("v", &texaxes_t::v);
    ValueProtocol(texaxes, "texaxes_t", {"u", "v"});

}

void BindOtherRecords(py::module_& m) {
    py::class_<faces_t> faces(m, "faces_t", "Declared for clients; nothing in the library uses it.");
    faces.def(py::init<>()).def_readwrite("faces", &faces_t::faces);
    ValueProtocol(faces, "faces_t", {"faces"});

    py::class_<texture_t> texture(m, "texture_t", "Declared for clients; nothing in the library uses it.");
    texture.def(py::init<>());
    TextField(texture, "Name", &texture_t::Name);
    texture.def_readwrite("width", &texture_t::width)
        .def_readwrite("height", &texture_t::height)
        .def_readwrite("contents", &texture_t::contents)
        .def_readwrite("flags", &texture_t::flags)
        .def_readwrite("Value", &texture_t::Value)
        .def_readwrite("texture_number", &texture_t::texture_number);
    TextField(texture, "shadername", &texture_t::shadername);
    texture.def_readwrite("bFromShader", &texture_t::bFromShader)
        .def_readwrite("fTrans", &texture_t::fTrans)
        .def_readwrite("nShaderFlags", &texture_t::nShaderFlags)
        .def_readwrite("color", &texture_t::color)
        .def_readwrite("inuse", &texture_t::inuse);
    TextField(texture, "filename", &texture_t::filename);
    ValueProtocol(texture, "texture_t",
                  {"Name", "width", "height", "contents", "flags", "Value", "texture_number", "shadername",
                   "bFromShader", "fTrans", "nShaderFlags", "color", "inuse", "filename"});

    py::class_<TextureSize> size(m, "TextureSize", "An image's width and height in texels.");
    // Width and Height default to 0, so TextureSize() is a zero-by-zero size.
    size.def(py::init([](int width, int height) {
                 return TextureSize{width, height};
             }),
             py::arg("Width") = 0, py::arg("Height") = 0)
        .def_readwrite("Width", &TextureSize::Width)
        .def_readwrite("Height", &TextureSize::Height);
    ValueProtocol(size, "TextureSize", {"Width", "Height"});

    py::class_<BrushFormCounts> counts(m, "BrushFormCounts", "Brush items of each form in a set of maps.");
    counts.def(py::init<>())
        .def_readwrite("classic", &BrushFormCounts::classic)
        .def_readwrite("valve", &BrushFormCounts::valve)
        .def_readwrite("brushDef", &BrushFormCounts::brushDef);
    ValueProtocol(counts, "BrushFormCounts", {"classic", "valve", "brushDef"});

    m.def("PlaneFromPoints", &PlaneFromPoints, py::arg("face"),
          "Sets the face's plane from its first three points, in place.");
}

}  // namespace

// Registers vec3_t first, then the face records, then the remaining records and PlaneFromPoints,
// all on the same module m.
void BindRecords(py::module_& m) {
    BindVec3(m);
    BindFaceRecords(m);
    BindOtherRecords(m);
}

}  // namespace velkor::python
