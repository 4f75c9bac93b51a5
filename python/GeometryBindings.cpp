// velkor.geometry: the polygons of brush faces as the map compiler clips them, and the bounds of brush items,
// entities and maps, as the library's geometry gives them.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Ownership.h"
#include "velkor/geometry/BrushGeometry.h"

namespace velkor::python {

namespace {

using namespace velkor::geometry;

// Writes an empty box as "Bounds()" whatever its corners hold, otherwise both corners as Python
// reprs of (x, y, z) tuples; the Bounds, BrushShape, EntityBounds and MapBounds reprs all use it.
std::string BoundsText(const Bounds& b) {
    if (b.empty) return "Bounds()";
    const auto point = [](const vec3_t& v) {
        return py::repr(py::make_tuple(v.x, v.y, v.z)).cast<std::string>();
    };
    return "Bounds(mins=" + point(b.mins) + ", maxs=" + point(b.maxs) + ")";
}

// pybind11 tries overloads in the order they are defined: Add takes a point first and then another
// box, and __eq__ compares two boxes first, while any other right-hand object falls to the second
// __eq__, which gives False rather than raising.
void BindBounds(py::module_& g) {
    py::class_<Bounds>(g, "Bounds", "An axis-aligned box; a new one is empty and takes the first point added whole.")
        .def(py::init<>())
        .def_readwrite("mins", &Bounds::mins, "The lower corner.")
        .def_readwrite("maxs", &Bounds::maxs, "The upper corner.")
        .def_readwrite("empty", &Bounds::empty, "True while nothing was added.")
        .def(
            "Add", [](Bounds& b, const vec3_t& point) { b.Add(point); }, py::arg("point"),
            "Widens the box to take the point.")
        .def(
            "Add", [](Bounds& b, const Bounds& other) { b.Add(other); }, py::arg("point"))
        .def(
            "__eq__", [](const Bounds& a, const Bounds& b) { return a == b; }, py::is_operator())
        .def("__eq__", [](const Bounds&, py::handle) { return false; })
        .def("__repr__", &BoundsText);
}

// Binds the result types of the geometry functions, each with read-only fields and a repr.
void BindShapes(py::module_& g) {
    py::class_<BrushShape>(g, "BrushShape", "The polygons of a brush's faces, face after face, and their bounds.")
        .def_readonly("points", &BrushShape::points, "Every polygon's points, face after face.")
        .def_readonly("ends", &BrushShape::ends,
                      "Where each face's points end in points: face i runs from ends[i - 1] (0 for the first).")
        .def_readonly("bounds", &BrushShape::bounds, "The bounds of all polygons; empty when there is none.")
        .def("FaceCount", &BrushShape::FaceCount, "The number of faces.")
        .def(
            "Face",
            [](const BrushShape& s, std::size_t i) {
                // The index is checked against FaceCount before Face is called, so a position past
                // the last face raises the index error (velkor.ItemIndexError): with 6 faces, i =
                // 6 raises and i = 5 is the last face.
                if (i >= s.FaceCount()) RaiseIndexError();
                const auto face = s.Face(i);
                // Copies the face's points into a vector, which pybind11 turns into a new Python
                // list.
                return std::vector<vec3_t>(face.begin(), face.end());
            },
            py::arg("i"),
            "The polygon of face i (from 0), clockwise seen from outside; empty for a face that adds nothing "
            "to the solid.")
        .def("__repr__", [](const BrushShape& s) {
            // Shows the face count and the overall bounds through BoundsText.
            return "<velkor.geometry.BrushShape of " + std::to_string(s.FaceCount()) + " faces, " +
                   BoundsText(s.bounds) + ">";
        });
    py::class_<PatchShape>(g, "PatchShape", "The border of a patch's control grid and the bounds of its points.")
        .def_readonly("outline", &PatchShape::outline, "First row, last column, last row, first column.")
        .def_readonly("bounds", &PatchShape::bounds, "The bounds of every control point.")
        .def("__repr__", [](const PatchShape& s) {
            // Counts the outline's points only; the bounds are left out.
            return "<velkor.geometry.PatchShape of " + std::to_string(s.outline.size()) + " points>";
        });
    py::class_<EntityBounds>(g, "EntityBounds", "The bounds of one entity of a map.")
        .def_readonly("position", &EntityBounds::position, "The entity's position in the map's entities, from 0 (as [i] counts).")
        .def_readonly("bounds", &EntityBounds::bounds, "Its bounds.")
        .def("__repr__", [](const EntityBounds& e) {
            // The position is printed as a plain decimal by std::to_string.
            return "EntityBounds(position=" + std::to_string(e.position) + ", bounds=" + BoundsText(e.bounds) + ")";
        });
    py::class_<MapBounds>(g, "MapBounds", "The bounds of a map's world, of its other entities, and of all.")
        .def_readonly("world", &MapBounds::world, "All brush items of the worldspawn entity.")
        .def_readonly("entities", &MapBounds::entities,
                      "Every other entity with a place (an origin, or brush items), in map order.")
        .def_readonly("all", &MapBounds::all, "The world and every entity together.")
        .def("__repr__", [](const MapBounds& b) {
            // Shows only the combined box, not the world or per-entity bounds.
            return "<velkor.geometry.MapBounds " + BoundsText(b.all) + ">";
        });
}

// BrushWindings has one overload per brush type; pybind11 picks the first whose argument converts,
// trying Brush before BrushDef.
void BindGeometryFunctions(py::module_& g) {
    // The epsilon is copied into a module attribute once at import; assigning to it from Python
    // changes only the attribute, not the value the C++ geometry uses.
    g.attr("kPlaneEpsilon") = kPlaneEpsilon;
    g.def("FaceWindings", &FaceWindings, py::arg("faces"), "The polygons of a set of brush faces.");
    g.def(
        "BrushWindings", [](const Held<Brush>& brush) { return BrushWindings(*brush); }, py::arg("brush"),
        "The polygons of a brush's faces; also stores their bounds as the brush's mins and maxs (zero for a "
        "brush without volume).");
    g.def(
        "BrushWindings", [](const Held<BrushDef>& brush) { return BrushWindings(*brush); }, py::arg("brush"));
    g.def(
        "PatchOutline", [](const Held<PatchDef2>& patch) { return PatchOutline(*patch); }, py::arg("patch"),
        "The border of the patch's control grid and the bounds of its control points.");
    g.def(
        "ItemBounds", [](const Held<BrushItem>& item) { return ItemBounds(*item); }, py::arg("item"),
        "The bounds of any brush item; empty for none. Fills a Brush's mins and maxs.");
    g.def(
        "BoundsOfMap", [](const Held<Entities>& entities) { return BoundsOfMap(*entities); },
        py::arg("entities"), "The bounds of a map's entities (MapFile.Entities).");
    g.def(
        "ReadOrigin",
        [](const Text& text) -> std::optional<vec3_t> {
            vec3_t origin;
            // ReadOrigin reports failure by its result; the lambda turns false into None and
            // otherwise returns the filled point, so text that ReadOrigin rejects gives None.
            if (!ReadOrigin(text.value, origin)) return std::nullopt;
            return origin;
        },
        py::arg("text"), "An \"origin\" value as a point: three numbers separated by blanks; None otherwise.");
}

}  // namespace

void BindGeometry(py::module_& m) {
    // Bounds is bound before the shape types whose fields hold Bounds, and the shapes before the
    // functions that return them, so pybind11 can name these Python types in the generated
    // signatures.
    auto g = m.def_submodule("geometry", "The polygons of brush faces and the bounds of items, entities and maps.");
    BindBounds(g);
    BindShapes(g);
    BindGeometryFunctions(g);
}

}  // namespace velkor::python
