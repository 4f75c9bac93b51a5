// MapFile, with its events as Python callables. Loads and saves run without the GIL, so that threads each with
// their own map work at once; an event takes the GIL only for its call.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Callbacks.h"
#include "Ownership.h"
#include "velkor/io/MapFile.h"

namespace velkor::python {

namespace {

// Adapts the library's loading event to a Python callable that takes only the percent; the three
// int counters are ignored, and abort is only ever set, never cleared.
struct LoadingEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) const {
        // RaiseEvent is handed the callback even when it is empty, as in the default events
        // PythonMap installs; a true answer sets abort, which stops the load.
        if (RaiseEvent(callback, [&](const PythonCallback& c) { return c.Call(static_cast<int>(percent)).Abort(); }))
            abort = true;
    }
};

// The saving counterpart of LoadingEvent, with two ignored counters instead of three.
struct SavingEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t, std::int32_t, bool& abort) const {
        if (RaiseEvent(callback, [&](const PythonCallback& c) { return c.Call(static_cast<int>(percent)).Abort(); }))
            abort = true;
    }
};

// A map as Python holds it: with an owner of its own, and events that look for Ctrl-C even without a callable.
std::shared_ptr<MapFile> PythonMap(std::shared_ptr<MapFile> map, std::shared_ptr<Owner> owner = Owner::Create()) {
    // Only empty events are replaced, so a callable already set on the map is kept and an event is
    // always there to be raised.
    if (!map->FileLoading) map->FileLoading = LoadingEvent{};
    if (!map->FileSaving) map->FileSaving = SavingEvent{};
    // Tag attaches the owner to the map; by default that is a new owner, so the map shares it with
    // no other object.
    return Tag(std::move(map), std::move(owner));
}

using MapRef = std::shared_ptr<MapFile>;

// Reports the Python callables both events hold to CollectableCallables, loading first, then
// saving.
std::vector<PyObject*> MapCallables(const MapFile& map) {
    return {CallableOf<LoadingEvent>(map.FileLoading), CallableOf<SavingEvent>(map.FileSaving)};
}

// Clearing puts back empty events rather than nulls, so the map still raises its events as
// PythonMap set it up.
void ClearMapCallables(MapFile& map) {
    map.FileLoading = LoadingEvent{};
    map.FileSaving = SavingEvent{};
}

// A free function, so it can be passed as a pointer to CallbackProperty.
bool MapBusy(const MapFile& map) { return map.Busy(); }

// A map member that reads what another thread's operation may be changing.
template <class Read>
auto Guarded(const char* routine, Read read) {
    // Each call checks the map's owner with CheckMapFree under the routine's name before reading,
    // so the read lambdas stay plain MapFile accessors.
    return [routine, read](const MapRef& self) {
        CheckMapFree(OwnerOf(self), routine);
        return read(*self);
    };
}

// The library's counters are decimal text; Python has them as ints (0 before anything was read).
std::int64_t Counter(const std::string& text) { return text.empty() ? 0 : std::stoll(text); }

// op is constructed before control, so on return or on an exception control is destroyed first,
// then op. The load itself runs through RunReleased, without the GIL.
void Load(const MapRef& self, const std::string& path) {
    Operation op({OwnerOf(self)}, OperationKind::LoadOrSave, "LoadFile");
    const ControlHandedTo<MapFile> control(*self, op);
    RunReleased(op, [&] { self->LoadFile(path); });
}

void MapDocument(py::class_<MapFile, MapRef>& mapClass) {
    mapClass
        .def(py::init([](const std::optional<Path>& filename, bool extended) {
                 // The map gets its events and owner before anything is read into it.
                 auto map = PythonMap(CreateMapFile());
                 // Set before the load because it governs how LoadFile reads.
                 map->ExtendedReading(extended);
                 // Without a filename the document stays empty.
                 if (filename) Load(map, filename->value);
                 return map;
             }),
             py::arg("filename") = py::none(), py::arg("ExtendedReading") = false,
             "A new document: empty, or read from filename (LoadFile) with ExtendedReading set first.")
        .def_property(
            "Entities",
            [](const MapRef& self) {
                CheckObjectFree(OwnerOf(self), "Entities");
                // The returned collection carries the map's own shared owner, not a new one.
                return Tag(self->Entities(), SharedOwnerOf(self));
            },
            [](const MapRef& self, const Held<Entities>& value) {
                Owner* owner = OwnerOf(self);
                CheckObjectFree(owner, "Entities");
                // When both sides have owners, the given collection's owner is joined into the
                // map's; if either is null no join is made. The join comes before the assignment,
                // so a failing join leaves Entities unchanged.
                if (Owner* from = value.owner(); owner && from) owner->Join(*from, "Entities");
                self->Entities(value.object);
            },
            "The document, made empty on first use; setting shares the given collection (None: a new one "
            "on next use). velkor.Error 1002 while a load or save runs, or while another thread's operation "
            "holds the map.")
        .def(
            "LoadFile", [](const MapRef& self, const Path& filename) { Load(self, filename.value); },
            py::arg("filename"),
            "Reads the file into the document (releases the GIL while it runs). When the load fails the "
            "document stays as it was.")
        .def(
            "SaveFile",
            [](const MapRef& self, const Path& filename) {
                // Same scope order as Load: op first, then control, undone in reverse.
                Operation op({OwnerOf(self)}, OperationKind::LoadOrSave, "SaveFile");
                const ControlHandedTo<MapFile> control(*self, op);
                RunReleased(op, [&] { self->SaveFile(filename.value); });
            },
            py::arg("filename"), "Writes the document to the file, replacing it whole (releases the GIL).")
        .def(
            "copy",
            [](const MapRef& self) {
                CheckObjectFree(OwnerOf(self), "Clone");
                // The clone gets PythonMap's default owner, a new one, so it holds no owner in
                // common with the source; empty events are installed on it afresh.
                return PythonMap(self->Clone());
            },
            "An independent deep copy of the document, with the file name, ProgressInterval and "
            "ExtendedReading; no callbacks.")
        .def("__deepcopy__", [](py::handle self, py::handle) { return self.attr("copy")(); })
        .def(
            "FaceArrays", &MapFaceArrays, py::arg("polygons") = true,
            "The faces of every brush as arrays in one call (velkor.FaceArrays), with each face's polygon "
            "unless polygons is False (releases the GIL).");
}

// The read-only state goes through Guarded. BytesRead and LineNumber arrive as decimal text, which
// Counter turns into ints: empty text gives 0, "1024" gives 1024.
void MapState(py::class_<MapFile, MapRef>& mapClass) {
    mapClass
        .def_property_readonly("filename", Guarded("filename", [](const MapFile& f) { return ToText(f.filename()); }),
                               "The file last loaded or saved.")
        .def_property_readonly("FileSize", Guarded("FileSize", [](const MapFile& f) { return f.FileSize(); }),
                               "The size in bytes of the file last loaded.")
        .def_property_readonly("BytesRead",
                               Guarded("BytesRead", [](const MapFile& f) { return Counter(f.BytesRead()); }),
                               "Bytes read by the last load.")
        .def_property_readonly("LineNumber",
                               Guarded("LineNumber", [](const MapFile& f) { return Counter(f.LineNumber()); }),
                               "The line last read or written.")
        .def_property_readonly(
            "Busy", [](const MapRef& self) { return self->Busy() || !Reachable(OwnerOf(self)); },
            "True while a load or save runs, or while any other operation holds the map (a transform, a "
            "merge, another thread's work on a map that shares its objects).")
        .def(
            "GetWorldspawn",
            [](const MapRef& self) {
                // Checked under the routine name "Entities", as the Entities property is, and
                // returned with the map's shared owner.
                CheckObjectFree(OwnerOf(self), "Entities");
                return Tag(self->GetWorldspawn(), SharedOwnerOf(self));
            },
            "The first entity of class worldspawn, or None.")
        .def_property_readonly("TotalBrushCount",
                               Guarded("TotalBrushCount", [](const MapFile& f) { return f.TotalBrushCount(); }),
                               "The brush items of every entity.")
        .def_property("ProgressInterval", py::overload_cast<>(&MapFile::ProgressInterval, py::const_),
                      py::overload_cast<std::int32_t>(&MapFile::ProgressInterval),
                      "Milliseconds between progress events; 0 or less: only the final one. Ctrl-C stops a "
                      "load or save whatever the interval.")
        .def("Abort", &MapFile::Abort, "Stops the running load or save at its next check point; any thread.")
        .def(
            "HighestTarget",
            [](const MapRef& self) {
                // Checked under the routine name "Entities" as well.
                CheckObjectFree(OwnerOf(self), "Entities");
                return self->HighestTarget();
            },
            "The highest target number the entities use; 0 when none.")
        .def_property(
            "ExtendedReading", [](const MapRef& self) { return self->ExtendedReading(); },
            [](const MapRef& self, bool value) {
                // Only the setter is checked; the getter reads the flag without a check.
                CheckMapFree(OwnerOf(self), "ExtendedReading");
                self->ExtendedReading(value);
            },
            "Whether LoadFile also reads brushDef items, Valve 220 axes and tabs; off by default.")
        .def_property_readonly("RawLine", Guarded("RawLine", [](const MapFile& f) { return ToText(f.RawLine()); }),
                               "The raw line last read or written, as error messages quote it.")
        .def("__repr__", [](py::handle self) {
            // Uses Python's repr of the filename property, so the path appears quoted; that
            // property runs through Guarded, so repr itself can raise while the map is held.
            return "<velkor.MapFile " + py::repr(self.attr("filename")).cast<std::string>() + ">";
        });
}

void MapEvents(py::class_<MapFile, MapRef>& mapClass) {
    // Static, so the docstring pointers handed to CallbackProperty stay valid after this function
    // returns; each text ends with the shared kAbortRule.
    static const std::string loadingDoc =
        std::string(
            "Called as on_loading(percent) while LoadFile runs, once ProgressInterval milliseconds have "
            "passed and once at a successful end.") +
        kAbortRule;
    static const std::string savingDoc = std::string("Called as on_saving(percent) while SaveFile runs.") + kAbortRule;
    // MapBusy is passed to each callback property along with the MapFile member it sets.
    CallbackProperty<LoadingEvent>(mapClass, "on_loading", &MapFile::FileLoading, loadingDoc.c_str(), &MapBusy, true);
    CallbackProperty<SavingEvent>(mapClass, "on_saving", &MapFile::FileSaving, savingDoc.c_str(), &MapBusy, true);
}

}  // namespace

// Lets other binding files set a map up for Python with an owner they choose, as MergeMaps does
// with the owner it joins from its sources.
std::shared_ptr<MapFile> NewPythonMap(std::shared_ptr<MapFile> map, std::shared_ptr<Owner> owner) {
    return PythonMap(std::move(map), std::move(owner));
}

void BindMapFile(py::module_& m) {
    RememberMainThread();
    // CollectableCallables gets MapCallables and ClearMapCallables, so the class can report and
    // drop the callables its events hold.
    py::class_<MapFile, MapRef> mapClass(m, "MapFile",
                                         "One map document: its entities, read from and written to a .map file.",
                                         CollectableCallables<MapFile>(&MapCallables, &ClearMapCallables));
    MapDocument(mapClass);
    MapState(mapClass);
    MapEvents(mapClass);
    // The same as MapFile() with no arguments: PythonMap over a new library map.
    m.def(
        "CreateMapFile", [] { return PythonMap(CreateMapFile()); }, "A new empty document, as MapFile().");
}

}  // namespace velkor::python
