// MapFile and MirrorTools, with their events as Python callables, and what a team conversion takes. The long
// operations (load, save, flip, rotate, team conversion) run without the GIL, so that threads each with their
// own map work at once; an event takes the GIL only for its call.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Bindings.h"
#include "Callbacks.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/io/MapFile.h"
#include "velkor/operations/MirrorTools.h"

namespace velkor::python {

namespace {

// A path as str, bytes or os.PathLike.
std::string PathArgument(py::handle path) {
    return FromText(py::module_::import("os").attr("fspath")(path));
}

struct LoadingEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) const {
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        if (keep->Call(static_cast<int>(percent)).Abort()) abort = true;
    }
};

struct SavingEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t, std::int32_t, bool& abort) const {
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        if (keep->Call(static_cast<int>(percent)).Abort()) abort = true;
    }
};

struct NotificationEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(const std::string& changed, std::uint8_t percent, NotificationType nt,
                    bool& abort) const {
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        if (keep->Call(ToText(changed), static_cast<int>(percent), EnumValue("NotificationType", nt)).Abort())
            abort = true;
    }
};

bool MapBusy(const MapFile& map) {
    return map.Busy();
}

AxisConstants AxisOf(std::int32_t axis) {
    return static_cast<AxisConstants>(axis);
}

constexpr const char* kAbortRule =
    " Returning True (the object itself) aborts the operation at that check point: it then raises"
    " velkor.Error -2147220501 \"Aborted action...\". Any other return value, None included, lets it go on."
    " An exception raised by the callable is ignored with a RuntimeWarning naming it; KeyboardInterrupt and"
    " SystemExit also abort.";

}  // namespace

void BindDocument(py::module_& m) {
    py::class_<MapFile, std::shared_ptr<MapFile>> mapClass(m, "MapFile",
                                                           "One map document: its entities, read from "
                                                           "and written to a .map file.");
    mapClass.def(py::init(&CreateMapFile))
        .def_property(
            "Entities", py::overload_cast<>(&MapFile::Entities),
            py::overload_cast<std::shared_ptr<Entities>>(&MapFile::Entities),
            "The document, made empty on first use; setting shares the given collection (None: a new one "
            "on next use). velkor.Error 1002 while a load or save runs.")
        .def(
            "LoadFile",
            [](MapFile& self, py::handle filename) {
                const std::string path = PathArgument(filename);
                py::gil_scoped_release unlocked;
                self.LoadFile(path);
            },
            py::arg("filename"), "Reads the file into the document (releases the GIL while it runs).")
        .def(
            "SaveFile",
            [](MapFile& self, py::handle filename) {
                const std::string path = PathArgument(filename);
                py::gil_scoped_release unlocked;
                self.SaveFile(path);
            },
            py::arg("filename"), "Writes the document to the file, replacing it whole (releases the GIL).")
        .def_property_readonly("filename", [](const MapFile& f) { return ToText(f.filename()); })
        .def_property_readonly("FileSize", &MapFile::FileSize)
        .def_property_readonly("BytesRead", &MapFile::BytesRead)
        .def_property_readonly("LineNumber", &MapFile::LineNumber)
        .def_property_readonly("Busy", &MapFile::Busy)
        .def("GetWorldspawn", &MapFile::GetWorldspawn, "The first entity of class worldspawn, or None.")
        .def_property_readonly("TotalBrushCount", &MapFile::TotalBrushCount)
        .def_property("ProgressInterval", py::overload_cast<>(&MapFile::ProgressInterval, py::const_),
                      py::overload_cast<std::int32_t>(&MapFile::ProgressInterval),
                      "Milliseconds between progress events; 0 or less: only the final one.")
        .def("Abort", &MapFile::Abort, "Stops the running load or save at its next check point; any thread.")
        .def("HighestTarget", &MapFile::HighestTarget)
        .def_property("ExtendedReading", py::overload_cast<>(&MapFile::ExtendedReading, py::const_),
                      py::overload_cast<bool>(&MapFile::ExtendedReading),
                      "Whether LoadFile also reads brushDef items, Valve 220 axes and tabs; off by default.")
        .def_property_readonly("RawLine", [](const MapFile& f) { return ToText(f.RawLine()); })
        .def("__repr__", [](py::handle self) {
            return "<velkor.MapFile " + py::repr(self.attr("filename")).cast<std::string>() + ">";
        });
    const std::string loadingDoc =
        std::string(
            "Called as on_loading(percent) while LoadFile runs, once ProgressInterval milliseconds have "
            "passed and once at a successful end.") +
        kAbortRule;
    const std::string savingDoc =
        std::string("Called as on_saving(percent) while SaveFile runs.") + kAbortRule;
    CallbackProperty<LoadingEvent>(mapClass, "on_loading", &MapFile::FileLoading, loadingDoc.c_str(),
                                   &MapBusy);
    CallbackProperty<SavingEvent>(mapClass, "on_saving", &MapFile::FileSaving, savingDoc.c_str(), &MapBusy);
    m.def("CreateMapFile", &CreateMapFile);

    py::class_<SubstitutionTable> table(
        m, "SubstitutionTable", "Pairs of names for the texture or model swaps: Cell(column 0 or 1, row).");
    table.def(py::init<>())
        .def(py::init<std::size_t>(), py::arg("rows"))
        .def("IsInitialized", &SubstitutionTable::IsInitialized)
        .def("Rows", &SubstitutionTable::Rows)
        .def(
            "Cell",
            [](const SubstitutionTable& t, int column, std::size_t row) {
                return ToText(t.Cell(column, row));
            },
            py::arg("column"), py::arg("row"))
        .def(
            "Cell",
            [](SubstitutionTable& t, int column, std::size_t row, py::handle value) {
                t.Cell(column, row, FromText(value));
            },
            py::arg("column"), py::arg("row"), py::arg("value"))
        .def(
            "AddRow",
            [](SubstitutionTable& t, py::handle a, py::handle b) { t.AddRow(FromText(a), FromText(b)); },
            py::arg("a"), py::arg("b"))
        .def("__len__", &SubstitutionTable::Rows)
        .def("__iter__",
             [](const SubstitutionTable& t) {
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
            const auto& t = self.cast<const SubstitutionTable&>();
            if (!t.IsInitialized()) return std::string("SubstitutionTable()");
            return "SubstitutionTable(" + py::repr(py::list(py::iter(self))).cast<std::string>() + ")";
        });
    // A list of (a, b) pairs where a table is asked for.
    table.def(py::init([](const py::iterable& pairs) {
                  SubstitutionTable t;
                  for (py::handle pair : pairs) {
                      const auto row = py::reinterpret_borrow<py::sequence>(pair);
                      if (py::len(row) != 2) throw py::value_error("a substitution pair holds two names");
                      t.AddRow(FromText(row[0]), FromText(row[1]));
                  }
                  return t;
              }),
              py::arg("pairs"));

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
            return a.Textures == b.Textures && a.Models == b.Models && a.SwapModels == b.SwapModels &&
                   a.SwapTextures == b.SwapTextures && a.AdjustTeamItems == b.AdjustTeamItems &&
                   a.AdjustSpawnFlags == b.AdjustSpawnFlags &&
                   a.AdjustRedBlueLighting == b.AdjustRedBlueLighting &&
                   a.Adjust3WAllianceSpawnFlags == b.Adjust3WAllianceSpawnFlags &&
                   a.AdjustRedBlueMessage == b.AdjustRedBlueMessage &&
                   a.HonorDuvraKeyValue == b.HonorDuvraKeyValue;
        },
        py::is_operator());
    properties.def("__eq__", [](const ConversionProperties&, py::handle) { return false; });
    properties.def("__repr__", [](py::handle self) {
        std::string text = "ConversionProperties(";
        bool first = true;
        for (const char* field : {"Textures", "Models", "SwapModels", "SwapTextures", "AdjustTeamItems",
                                  "AdjustSpawnFlags", "AdjustRedBlueLighting", "Adjust3WAllianceSpawnFlags",
                                  "AdjustRedBlueMessage", "HonorDuvraKeyValue"}) {
            text += first ? "" : ", ";
            text += std::string(field) + "=" + py::repr(self.attr(field)).cast<std::string>();
            first = false;
        }
        return text + ")";
    });

    py::class_<MirrorTools, std::shared_ptr<MirrorTools>> tools(
        m, "MirrorTools", "Flips, rotates and team-converts a loaded map in place.");
    tools.def(py::init(&CreateMirrorTools))
        .def("Abort", &MirrorTools::Abort, "Stops the running operation at its next check point; any thread.")
        .def_property("ProgressInterval", py::overload_cast<>(&MirrorTools::ProgressInterval, py::const_),
                      py::overload_cast<std::int32_t>(&MirrorTools::ProgressInterval))
        .def(
            "FlipMap",
            [](MirrorTools& self, MapFile& map, std::int32_t axis, bool textureLock, const vec3_t& origin) {
                py::gil_scoped_release unlocked;
                self.FlipMap(map, AxisOf(axis), textureLock, origin);
            },
            py::arg("map"), py::arg("axis"), py::arg("TextureLock") = false, py::arg("Origin") = vec3_t{},
            "Mirrors the map on the axis, in the plane through Origin (releases the GIL).")
        .def(
            "RotateMap",
            [](MirrorTools& self, MapFile& map, std::int32_t axis, double degrees, bool textureLock,
               const vec3_t& origin) {
                py::gil_scoped_release unlocked;
                self.RotateMap(map, AxisOf(axis), degrees, textureLock, origin);
            },
            py::arg("map"), py::arg("axis"), py::arg("Degrees"), py::arg("TextureLock") = false,
            py::arg("Origin") = vec3_t{},
            "Turns the map by Degrees about the axis through Origin, clockwise seen from its positive end.")
        .def(
            "CTFConversion",
            [](MirrorTools& self, MapFile& map, const ConversionProperties& cp) {
                py::gil_scoped_release unlocked;
                self.CTFConversion(map, cp);
            },
            py::arg("map"), py::arg("cp"),
            "Converts red team content to blue and back, by the switches of cp.");
    const std::string notificationDoc =
        std::string(
            "Called as on_notification(text, percent, kind) for every change (kind a NotificationType) "
            "and for progress alone (ntProgressOnly, text empty).") +
        kAbortRule;
    CallbackProperty<NotificationEvent>(tools, "on_notification", &MirrorTools::Notification,
                                        notificationDoc.c_str());
    m.def("CreateMirrorTools", &CreateMirrorTools);
}

}  // namespace velkor::python
