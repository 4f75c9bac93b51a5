// The brush items (Brush, PatchDef2, BrushDef) and Brushes, the items of an entity in file order.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Collections.h"
#include "Ownership.h"
#include "velkor/model/Brushes.h"

namespace velkor::python {

namespace {

using BrushRef = Held<Brush>;
using PatchRef = Held<PatchDef2>;
using BrushDefRef = Held<BrushDef>;
using BrushesRef = Held<Brushes>;

// Every property here reads or writes through a BrushRef, the Held form of the instance. The
// getters hand Python a fresh list built from faces(), and the setters replace the whole list. So
// appending to the list a property returned leaves the brush unchanged until that list is assigned
// back.
void BindBrush(py::module_& m) {
    // The class is registered with BrushItem as its base and a shared_ptr holder, so a Brush taken
    // from a Brushes collection shows in Python as a Brush.
    py::class_<Brush, BrushItem, std::shared_ptr<Brush>>(
        m, "Brush", "A classic brush; faces read and set as whole copies.")
        .def_property(
            "faces", [](const BrushRef& b) { return b->faces(); },
            [](const BrushRef& b, std::vector<face_t> faces) { b->faces(std::move(faces)); },
            "The faces, as copies.")
        .def_property(
            "mins", [](const BrushRef& b) { return b->mins(); },
            [](const BrushRef& b, const vec3_t& v) { b->mins(v); },
            "The stored lower bounds: a load leaves them zero, velkor.geometry.BrushWindings and ItemBounds "
            "fill them.")
        .def_property(
            "maxs", [](const BrushRef& b) { return b->maxs(); },
            [](const BrushRef& b, const vec3_t& v) { b->maxs(v); }, "The stored upper bounds, as mins.")
        .def_property(
            "TextureAxes", [](const BrushRef& b) { return b->TextureAxes(); },
            [](const BrushRef& b, std::vector<texaxes_t> axes) { b->TextureAxes(std::move(axes)); },
            "The Valve 220 texture axes, one per face; empty for a classic brush.")
        .def_property_readonly(
            "IsValve220", [](const BrushRef& b) { return b->IsValve220(); },
            "Whether the brush holds Valve 220 texture axes.")
        .def("__repr__", [](const BrushRef& b) {
            // The count is the size of Store(), so a brush holding six entries there shows as
            // <velkor.Brush of 6 faces>.
            return "<velkor.Brush of " + std::to_string(b->Store().size()) + " faces>";
        });
}

// width and height are taken as std::uint8_t. pybind11 refuses a Python int outside 0..255 for
// such a parameter, so p.width = 300 raises TypeError before the setter runs.
void BindPatch(py::module_& m) {
    py::class_<PatchDef2, BrushItem, std::shared_ptr<PatchDef2>>(m, "PatchDef2", "A bezier patch.")
        .def_property(
            "texture", [](const PatchRef& p) { return ToText(p->texture()); },
            [](const PatchRef& p, const Text& v) { p->texture(v.value); }, "The texture name.")
        .def_property(
            "width", [](const PatchRef& p) { return p->width(); },
            [](const PatchRef& p, std::uint8_t v) { p->width(v); }, "Control points per row.")
        .def_property(
            "height", [](const PatchRef& p) { return p->height(); },
            [](const PatchRef& p, std::uint8_t v) { p->height(v); }, "Control points per column.")
        .def_property(
            "contents", [](const PatchRef& p) { return p->contents(); },
            [](const PatchRef& p, std::int32_t v) { p->contents(v); }, "Content flags.")
        .def_property(
            "flags", [](const PatchRef& p) { return p->flags(); },
            [](const PatchRef& p, std::int32_t v) { p->flags(v); }, "Surface flags.")
        .def_property(
            "Value", [](const PatchRef& p) { return p->Value(); },
            [](const PatchRef& p, std::int32_t v) { p->Value(v); }, "The surface value.")
        .def_property(
            "faces", [](const PatchRef& p) { return p->faces(); },
            [](const PatchRef& p, std::vector<face_t> faces) { p->faces(std::move(faces)); },
            "The control matrix, one face_t per row.")
        .def("__repr__", [](const PatchRef& p) {
            // Width and height are printed as numbers: a patch of width 3 and height 5 shows as
            // <velkor.PatchDef2 3x5>.
            return "<velkor.PatchDef2 " + std::to_string(p->width()) + "x" + std::to_string(p->height()) + ">";
        });
}

// faces and TextureMatrices are separate properties, each read as a copy and replaced whole.
// Setting one leaves the other as it was.
void BindBrushDef(py::module_& m) {
    py::class_<BrushDef, BrushItem, std::shared_ptr<BrushDef>>(m, "BrushDef",
                                                               "A brush in the brush-primitives form.")
        .def_property(
            "faces", [](const BrushDefRef& b) { return b->faces(); },
            [](const BrushDefRef& b, std::vector<face_t> faces) { b->faces(std::move(faces)); },
            "The faces, as copies.")
        .def_property(
            "TextureMatrices", [](const BrushDefRef& b) { return b->TextureMatrices(); },
            [](const BrushDefRef& b, std::vector<texmat_t> matrices) { b->TextureMatrices(std::move(matrices)); },
            "One texture matrix per face.")
        .def("__repr__", [](const BrushDefRef& b) {
            // The count is read through facesRef(), so a brush-primitives item of four faces shows
            // as <velkor.BrushDef of 4 faces>.
            return "<velkor.BrushDef of " + std::to_string(b->facesRef().size()) + " faces>";
        });
}

// Each Add method returns the new item through b.Pass, the same path ElementAt takes for elements
// read from a collection. The Key argument exists only so callers may pass one. Item takes a
// position from 1. The Text overload of Item and the str __getitem__ always raise KeyError, since
// this collection holds no names.
void BrushesMembers(py::class_<Brushes, std::shared_ptr<Brushes>>& brushes) {
    brushes
        .def(
            "AddBrush", [](const BrushesRef& b, py::object) { return b.Pass(b->AddBrush()); },
            py::arg("Key") = py::none(), "Appends a new brush; Key is accepted and ignored.")
        .def(
            "AddPatchDef2", [](const BrushesRef& b, py::object) { return b.Pass(b->AddPatchDef2()); },
            py::arg("Key") = py::none(), "Appends a new patch; Key is accepted and ignored.")
        .def(
            "AddBrushDef", [](const BrushesRef& b, py::object) { return b.Pass(b->AddBrushDef()); },
            py::arg("Key") = py::none(), "Appends a new brush-primitives item; Key is accepted and ignored.")
        .def(
            "AddSilent",
            [](const BrushesRef& b, py::handle object) {
                // Any other kind of object is ignored, as the library ignores it.
                if (!py::isinstance<BrushItem>(object)) return;
                // The cast yields the item's Held form, which carries the owner group the item
                // belonged to before it is added.
                const auto item = object.cast<Held<BrushItem>>();
                // The groups are joined before the item enters the collection; JoinOwners does
                // nothing when either side has no owner.
                JoinOwners(b, item, "AddSilent");
                // AddSilent receives item.object, the C++ item behind the Python object that was
                // passed in.
                b->AddSilent(item.object);
            },
            py::arg("obj"), "Appends a brush item itself; an object of any other kind is ignored.")
        .def(
            "Item", [](const BrushesRef& b, std::int32_t position) { return b.Pass(b->Item(position)); },
            py::arg("vntIndexKey"), "The item at position, from 1; velkor.ItemIndexError outside.")
        .def(
            "Item", [](const BrushesRef&, const Text&) -> std::shared_ptr<BrushItem> { RaiseKeyError(); },
            py::arg("vntIndexKey"))
        .def("__getitem__", [](const BrushesRef&, const py::str&) -> py::object { RaiseKeyError(); });
}

}  // namespace

// The base must be registered before Brush, PatchDef2 and BrushDef, because pybind11 refuses a
// class whose base type it does not yet know.
void BindBrushes(py::module_& m) {
    py::class_<BrushItem, std::shared_ptr<BrushItem>>(m, "BrushItem", "Common base of Brush, PatchDef2 and BrushDef.")
        .def("__repr__", [](const BrushItem&) { return std::string("<velkor.BrushItem>"); });
    BindBrush(m);
    BindPatch(m);
    BindBrushDef(m);
    // The class object stays in a local so that the shared helpers below can add their members to
    // it one after another.
    py::class_<Brushes, std::shared_ptr<Brushes>> brushes(m, "Brushes",
                                                          "The brush items of an entity, in file order.");
    // This adds Count, Clear, Remove from 1, len(), [i] from 0 or negative from the end, slices
    // and del [i]. For example, brushes[-1] on three items reads position 3.
    SequenceProtocol(brushes, "Brushes");
    // This adds a nested BrushesIterator that walks by position, and an `in` test that compares
    // Python objects by identity.
    ElementIteration(brushes, "Brushes");
    // These members come last, so the str __getitem__ follows the int and slice overloads:
    // brushes["x"] matches neither of those and reaches the overload that raises KeyError.
    BrushesMembers(brushes);
}

}  // namespace velkor::python
