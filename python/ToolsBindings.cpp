// MirrorTools with its notification event, and what a team conversion takes (ConversionProperties and the two
// SubstitutionTables). The transforms run without the GIL, holding the tools and the map.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Callbacks.h"
#include "Ownership.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace velkor::python {

namespace {

// Adapts MirrorTools' notification to a Python callback: the changed text goes through ToText, the
// byte percent is widened to int and the kind becomes the NotificationType enum value. When
// RaiseEvent returns true the flag is set to true; it is never set back to false, so an abort
// asked for earlier stays asked for.
struct NotificationEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(const std::string& changed, std::uint8_t percent, NotificationType nt, bool& abort) const {
        if (RaiseEvent(callback, [&](const PythonCallback& c) {
                return c.Call(ToText(changed), static_cast<int>(percent), EnumValue("NotificationType", nt)).Abort();
            }))
            abort = true;
    }
};

using MapRef = std::shared_ptr<MapFile>;
using ToolsRef = std::shared_ptr<MirrorTools>;

// MirrorTools() and CreateMirrorTools both come here, so each instance starts with an empty
// NotificationEvent (no callback) and is tagged with its own new Owner, which RunTransform later
// names through OwnerOf.
std::shared_ptr<MirrorTools> PythonTools() {
    auto tools = CreateMirrorTools();
    tools->Notification = NotificationEvent{};
    return Tag(std::move(tools), Owner::Create());
}

// Lists the Python objects the tools keep alive through on_notification; CollectableCallables
// takes this and ClearToolsCallables as a pair, one to report the references and one to drop them.
std::vector<PyObject*> ToolsCallables(const MirrorTools& tools) {
    return {CallableOf<NotificationEvent>(tools.Notification)};
}

// Assigning a fresh NotificationEvent releases its shared callback, which breaks any reference
// from the tools back to Python objects.
void ClearToolsCallables(MirrorTools& tools) { tools.Notification = NotificationEvent{}; }

// Python passes the axis as a plain integer, and it is cast straight to AxisConstants with no
// check here.
AxisConstants AxisOf(std::int32_t axis) { return static_cast<AxisConstants>(axis); }

// A transform of MirrorTools: run without the GIL, holding the tools and the map.
template <class Call>
void RunTransform(const ToolsRef& tools, const MapRef& map, const char* routine, Call call) {
    // The operation names both owners, so the tools and the map are held together for the call.
    // Locals are destroyed in reverse order, so control is handed back before op ends. RunReleased
    // then runs call with the GIL released.
    Operation op({OwnerOf(tools), OwnerOf(map)}, OperationKind::Walk, routine);
    const ControlHandedTo<MirrorTools> control(*tools, op);
    RunReleased(op, call);
}

// SubstitutionTable holds two columns: column 0 is the name to find and column 1 its swap, one
// pair per row.
void BindTable(py::module_& m) {
    py::class_<SubstitutionTable> table(
        m, "SubstitutionTable", "Pairs of names for the texture or model swaps: Cell(column 0 or 1, row).");
    table.def(py::init<>())
        .def(py::init<std::size_t>(), py::arg("rows"))
        .def("IsInitialized", &SubstitutionTable::IsInitialized, "Whether the table has storage (rows).")
        .def("Rows", &SubstitutionTable::Rows, "The number of pairs.")
        .def(
            "Cell",
            [](const SubstitutionTable& t, int column, std::size_t row) {
                // ToText decodes with surrogateescape, so names that are not valid UTF-8 still
                // come out as str, and FromText turns them back into the same bytes.
                return ToText(t.Cell(column, row));
            },
            py::arg("column"), py::arg("row"))
        .def(
            "Cell",
            [](SubstitutionTable& t, int column, std::size_t row, const Text& value) {
                // Text carries the already converted bytes in value, so the setter accepts
                // whatever Text accepts.
                t.Cell(column, row, value.value);
            },
            py::arg("column"), py::arg("row"), py::arg("value"))
        .def(
            "AddRow",
            [](SubstitutionTable& t, const Text& a, const Text& b) { t.AddRow(a.value, b.value); },
            py::arg("a"), py::arg("b"))
        .def("__len__", &SubstitutionTable::Rows)
        .def("__iter__",
             [](const SubstitutionTable& t) {
                 // All rows are copied into a list before iteration starts. An iterator made
                 // earlier therefore does not see later AddRow calls, and a table with zero rows
                 // gives an empty iterator.
                 py::list rows;
                 for (std::size_t r = 0; r < t.Rows(); ++r)
                     rows.append(py::make_tuple(ToText(t.Cell(0, r)), ToText(t.Cell(1, r))));
                 return py::iter(rows);
             })
        .def(
            "__eq__", [](const SubstitutionTable& a, const SubstitutionTable& b) { return a == b; },
            py::is_operator())
        .def("__eq__", [](const SubstitutionTable&, py::handle) { return false; })
        .def("__repr__", [](py::handle self) {
            // An uninitialized table prints as SubstitutionTable(). Otherwise the pairs come from
            // __iter__, e.g. one row red/blue gives SubstitutionTable([('red', 'blue')]), which
            // the iterable constructor accepts back.
            const auto& t = self.cast<const SubstitutionTable&>();
            if (!t.IsInitialized()) return std::string("SubstitutionTable()");
            return "SubstitutionTable(" + py::repr(py::list(py::iter(self))).cast<std::string>() + ")";
        });
    // A list of (a, b) pairs where a table is asked for.
    table.def(py::init([](const py::iterable& pairs) {
                  // Rows are added in the order the iterable gives them. An empty iterable returns
                  // a default-constructed table, the same as SubstitutionTable().
                  SubstitutionTable t;
                  for (py::handle pair : pairs) {
                      const auto row = py::reinterpret_borrow<py::sequence>(pair);
                      // A pair such as ("a", "b", "c") raises ValueError. Each name goes through
                      // FromText, which takes str or bytes and raises TypeError for anything else.
                      if (py::len(row) != 2) throw py::value_error("a substitution pair holds two names");
                      t.AddRow(FromText(row[0]), FromText(row[1]));
                  }
                  return t;
              }),
              py::arg("pairs"));

}

void BindProperties(py::module_& m) {
    py::class_<ConversionProperties> properties(
        m, "ConversionProperties", "What a team conversion does: the rule switches and the two tables.");
    properties.def(py::init<>())
        .def_readwrite("Textures", &ConversionProperties::Textures)
        .def_readwrite("Models", &ConversionProperties::Models)
        .def_readwrite("SwapModels", &ConversionProperties::SwapModels)
        .def_readwrite("SwapTextures", &ConversionProperties::SwapTextures)
        .def_readwrite("AdjustTeamItems", &ConversionProperties::AdjustTeamItems)
        .def_readwrite("AdjustSpawnFlags", &ConversionProperties::AdjustSpawnFlags)
        .def_readwrite("AdjustRedBlueLighting", &ConversionProperties::AdjustRedBlueLighting)
        .def_readwrite("Adjust3WAllianceSpawnFlags", &ConversionProperties::Adjust3WAllianceSpawnFlags)
        .def_readwrite("AdjustRedBlueMessage", &ConversionProperties::AdjustRedBlueMessage)
        .def_readwrite("HonorDuvraKeyValue", &ConversionProperties::HonorDuvraKeyValue);
    properties.def(
        "__eq__",
        [](const ConversionProperties& a, const ConversionProperties& b) {
            // Equality covers the same ten fields that are bound above and printed by __repr__; a
            // new field has to be added in all three places.
            return a.Textures == b.Textures && a.Models == b.Models && a.SwapModels == b.SwapModels &&
                   a.SwapTextures == b.SwapTextures && a.AdjustTeamItems == b.AdjustTeamItems &&
                   a.AdjustSpawnFlags == b.AdjustSpawnFlags &&
                   a.AdjustRedBlueLighting == b.AdjustRedBlueLighting &&
                   a.Adjust3WAllianceSpawnFlags == b.Adjust3WAllianceSpawnFlags &&
                   a.AdjustRedBlueMessage == b.AdjustRedBlueMessage &&
                   a.HonorDuvraKeyValue == b.HonorDuvraKeyValue;
        },
        py::is_operator());
    // pybind11 tries overloads in the order they were registered. An argument that is not a
    // ConversionProperties fails the first overload and lands here, so comparing with another type
    // gives False instead of raising.
    properties.def("__eq__", [](const ConversionProperties&, py::handle) { return false; });
    properties.def("__repr__", [](py::handle self) {
        std::string text = "ConversionProperties(";
        bool first = true;
        // Each field is read back through its Python attribute, so the tables print through
        // SubstitutionTable.__repr__. The first flag keeps the ", " separator off the first field.
        for (const char* field : {"Textures", "Models", "SwapModels", "SwapTextures", "AdjustTeamItems",
                                  "AdjustSpawnFlags", "AdjustRedBlueLighting", "Adjust3WAllianceSpawnFlags",
                                  "AdjustRedBlueMessage", "HonorDuvraKeyValue"}) {
            text += first ? "" : ", ";
            text += std::string(field) + "=" + py::repr(self.attr(field)).cast<std::string>();
            first = false;
        }
        return text + ")";
    });

}

// The shared_ptr holder lets the methods take ToolsRef, so RunTransform can share ownership of the
// tools while the GIL is released.
void BindMirrorTools(py::module_& m) {
    py::class_<MirrorTools, std::shared_ptr<MirrorTools>> tools(
        m, "MirrorTools", "Flips, rotates and team-converts a loaded map in place.",
        CollectableCallables<MirrorTools>(&ToolsCallables, &ClearToolsCallables));
    tools.def(py::init(&PythonTools))
        .def("Abort", &MirrorTools::Abort, "Stops the running operation at its next check point; any thread.")
        .def("__repr__",
             [](const MirrorTools& t) {
                 return "<velkor.MirrorTools ProgressInterval=" + std::to_string(t.ProgressInterval()) + ">";
             })
        .def_property("ProgressInterval", py::overload_cast<>(&MirrorTools::ProgressInterval, py::const_),
                      py::overload_cast<std::int32_t>(&MirrorTools::ProgressInterval),
                      "Milliseconds between progress notifications.")
        .def(
            "FlipMap",
            [](const ToolsRef& self, const MapRef& map, std::int32_t axis, bool textureLock, const vec3_t& origin) {
                // Origin defaults to the tuple (0, 0, 0), which is converted to vec3_t when the
                // call is made; TextureLock defaults to false.
                RunTransform(self, map, "FlipMap",
                             [&] { self->FlipMap(*map, AxisOf(axis), textureLock, origin); });
            },
            py::arg("map"), py::arg("axis"), py::arg("TextureLock") = false, py::arg("Origin") = py::make_tuple(0.0, 0.0, 0.0),
            "Mirrors the map on the axis, in the plane through Origin (releases the GIL).")
        .def(
            "RotateMap",
            [](const ToolsRef& self, const MapRef& map, std::int32_t axis, double degrees, bool textureLock,
               const vec3_t& origin) {
                // Degrees has no default and must always be given; only TextureLock and Origin may
                // be left out.
                RunTransform(self, map, "RotateMap",
                             [&] { self->RotateMap(*map, AxisOf(axis), degrees, textureLock, origin); });
            },
            py::arg("map"), py::arg("axis"), py::arg("Degrees"), py::arg("TextureLock") = false,
            py::arg("Origin") = py::make_tuple(0.0, 0.0, 0.0),
            "Turns the map by Degrees about the axis through Origin, clockwise seen from its positive end.")
        .def(
            "CTFConversion",
            [](const ToolsRef& self, const MapRef& map, const ConversionProperties& cp) {
                // cp is passed by reference into the released call, so the properties are read
                // while the GIL is not held.
                RunTransform(self, map, "CTFConversion", [&] { self->CTFConversion(*map, cp); });
            },
            py::arg("map"), py::arg("cp"),
            "Converts red team content to blue and back, by the switches of cp.");
    const std::string notificationDoc =
        std::string(
            "Called as on_notification(text, percent, kind) for every change (kind a NotificationType) "
            "and for progress alone (ntProgressOnly, text empty).") +
        kAbortRule;
    bool (*never)(const MirrorTools&) = nullptr;  // changes whenever asked
    CallbackProperty<NotificationEvent>(tools, "on_notification", &MirrorTools::Notification,
                                        notificationDoc.c_str(), never, true);
    // Bound to the same factory as the constructor, so both give tools set up in the same way.
    m.def("CreateMirrorTools", &PythonTools, "New MirrorTools, as MirrorTools().");
}

}  // namespace

// SubstitutionTable and ConversionProperties are bound before MirrorTools, so pybind11 already
// knows their Python names when the signature of CTFConversion is written.
void BindTools(py::module_& m) {
    BindTable(m);
    BindProperties(m);
    BindMirrorTools(m);
}

}  // namespace velkor::python
