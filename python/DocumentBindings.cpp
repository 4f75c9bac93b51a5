// MapFile and MirrorTools, with their events as Python callables, and what a team conversion takes. The long
// operations (load, save, flip, rotate, team conversion) run without the GIL, so that threads each with their
// own map work at once; an event takes the GIL only for its call.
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

// A path as str, bytes or os.PathLike.
std::string PathArgument(py::handle path) {
    // os.fspath accepts str, bytes or os.PathLike and raises TypeError for anything else. Its
    // result then goes through FromText, so pathlib.Path("a.map") becomes the bytes of "a.map".
    return FromText(py::module_::import("os").attr("fspath")(path));
}

// Runs an event: the Ctrl-C check of an operation on the main thread, then the callable if one is set
// (call(callback) gives whether it asks to stop). True when the operation is to stop. Without a callable and
// with no check due it does not take the GIL.
template <class Call>
bool RaiseEvent(const std::shared_ptr<PythonCallback>& callback, Call&& call) {
    Operation* op = Operation::Current();
    // The early return keeps a load with no callable from taking the GIL at every progress event;
    // it takes the GIL only when a Ctrl-C check is due.
    if (!callback && !(op && op->SignalsDue())) return false;
    py::gil_scoped_acquire gil;
    // When a check is due, CheckSignals decides. Otherwise an exception the operation already
    // keeps stops it, so a callable that raised once is not called again.
    if (op && (op->SignalsDue() ? op->CheckSignals() : op->Raised())) return true;
    if (!callback) return false;
    // The copy of the shared_ptr keeps the PythonCallback alive even if the callable assigns
    // another handler to the event during its own call.
    const auto keep = callback;  // the callable may replace this event while it runs
    return call(*keep);
}

// This functor is stored in MapFile::FileLoading. Only the percent reaches Python, as an int, and
// the three int32 arguments are dropped. abort is only ever set to true here, never cleared.
struct LoadingEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t, std::int32_t, std::int32_t, bool& abort) const {
        if (RaiseEvent(callback, [&](const PythonCallback& c) { return c.Call(static_cast<int>(percent)).Abort(); }))
            abort = true;
    }
};

// Same as LoadingEvent for saving; the two int32 arguments are dropped.
struct SavingEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t, std::int32_t, bool& abort) const {
        if (RaiseEvent(callback, [&](const PythonCallback& c) { return c.Call(static_cast<int>(percent)).Abort(); }))
            abort = true;
    }
};

// The changed text is passed as ToText gives it, and the kind as the NotificationType IntEnum
// built by EnumValue. For example, a progress-only event arrives as ("", 40,
// NotificationType.ntProgressOnly).
struct NotificationEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(const std::string& changed, std::uint8_t percent, NotificationType nt, bool& abort) const {
        if (RaiseEvent(callback, [&](const PythonCallback& c) {
                return c.Call(ToText(changed), static_cast<int>(percent), EnumValue("NotificationType", nt)).Abort();
            }))
            abort = true;
    }
};

// A map as Python holds it: with an owner of its own, and events that look for Ctrl-C even without a callable.
std::shared_ptr<MapFile> PythonMap(std::shared_ptr<MapFile> map, std::shared_ptr<Owner> owner = Owner::Create()) {
    // An empty functor is installed only where no event is set yet. This keeps Ctrl-C checks
    // running through RaiseEvent even though Python never set on_loading.
    if (!map->FileLoading) map->FileLoading = LoadingEvent{};
    if (!map->FileSaving) map->FileSaving = SavingEvent{};
    // The default argument calls Owner::Create on each call, so every map wrapped without an
    // explicit owner starts in a group of its own.
    return Tag(std::move(map), std::move(owner));
}

// Notification always receives an empty NotificationEvent, so transforms look for Ctrl-C even
// without a Python callable.
std::shared_ptr<MirrorTools> PythonTools() {
    auto tools = CreateMirrorTools();
    tools->Notification = NotificationEvent{};
    return Tag(std::move(tools), Owner::Create());
}

// The C++ object of a Python instance, or null while it has none.
template <class T>
T* Instance(PyObject* self) noexcept {
    // Read straight from the instance: the collector may ask in the middle of the instance's making, and must
    // not have it allocate or raise. These classes have one C++ type each, so their layout is the simple one.
    auto* instance = reinterpret_cast<py::detail::instance*>(self);
    // While the holder is not yet built, for example during __init__, null is returned, and
    // traverse and clear then skip the object.
    if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
    return static_cast<T*>(instance->simple_value_holder[0]);
}

// The callables that an object's events hold, shown to the garbage collector, so that a callable that refers
// to its own map (or tools, or options) does not keep both alive.
template <class T>
py::custom_type_setup CollectableEvents(std::vector<PyObject*> (*visitAll)(const T&), void (*clearAll)(T&)) {
    // The slot functions must be captureless lambdas to convert to C function pointers, so the two
    // functions are kept in statics, one pair per instantiation of T.
    static auto* visitor = visitAll;
    static auto* clearer = clearAll;
    return py::custom_type_setup([](PyHeapTypeObject* heapType) {
        auto* type = &heapType->ht_type;
        // With this flag the collector tracks the instances and calls tp_traverse and tp_clear on
        // them.
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        // Out of the collector's sight before anything of the instance goes: its destruction may run code.
        type->tp_dealloc = [](PyObject* self) {
            // The instance is untracked before pybind11 destroys it, so a collection started by
            // code running during destruction never visits a half-destroyed object.
            PyObject_GC_UnTrack(self);
            py::detail::pybind11_object_dealloc(self);
        };
        type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) -> int {
            // The type is visited as well, since each instance of a heap type holds a reference to
            // its type.
            Py_VISIT(Py_TYPE(self));
            if (T* object = Instance<T>(self)) {
                for (PyObject* callable : visitor(*object)) Py_VISIT(callable);
            }
            return 0;
        };
        type->tp_clear = [](PyObject* self) -> int {
            // clearer puts empty functors in place of the events. This drops the PythonCallback
            // and its reference to the callable, breaking a cycle such as map → callable → map.
            if (T* object = Instance<T>(self)) clearer(*object);
            return 0;
        };
    });
}

// This is the busy test of on_loading and on_saving: they refuse a change while the map itself
// reports Busy().
bool MapBusy(const MapFile& map) {
    return map.Busy();
}

// The integer passes straight to the library's enum; which value names which axis is decided by
// the library.
AxisConstants AxisOf(std::int32_t axis) {
    return static_cast<AxisConstants>(axis);
}

// Appended to each abortable event's docstring below.
constexpr const char* kAbortRule =
    " Returning True (the object itself) aborts the operation at that check point: it then raises"
    " velkor.Error -2147220501 \"Aborted action...\". Any other return value, None included, lets it go on."
    " An exception raised by the callable (KeyboardInterrupt and SystemExit included) aborts the operation"
    " and is raised again when the call returns.";

using MapRef = std::shared_ptr<MapFile>;

// An entry is null where that event holds no callable; Py_VISIT skips a null pointer.
std::vector<PyObject*> MapCallables(const MapFile& map) {
    return {CallableOf<LoadingEvent>(map.FileLoading), CallableOf<SavingEvent>(map.FileSaving)};
}

// Empty functors rather than nullptr, so after a collection the map still looks for Ctrl-C, as
// PythonMap set it up.
void ClearMapCallables(MapFile& map) {
    map.FileLoading = LoadingEvent{};
    map.FileSaving = SavingEvent{};
}

// The single callable of the tools, or null.
std::vector<PyObject*> ToolsCallables(const MirrorTools& tools) {
    return {CallableOf<NotificationEvent>(tools.Notification)};
}

// Empty functor again, keeping the Ctrl-C checks of later transforms.
void ClearToolsCallables(MirrorTools& tools) { tools.Notification = NotificationEvent{}; }

// A map member that reads what another thread's operation may be changing.
template <class Read>
auto Guarded(const char* routine, Read read) {
    // This builds the property getter: the routine name and the reading function are captured, and
    // each read goes through the check below.
    return [routine, read](const MapRef& self) {
        // The check runs before the read, so a refused read never touches the map.
        CheckMapFree(OwnerOf(self), routine);
        return read(*self);
    };
}

// A transform of MirrorTools: run without the GIL, holding the tools and the map.
template <class Call>
void RunTransform(const std::shared_ptr<MirrorTools>& tools, const MapRef& map, const char* routine, Call call) {
    // The operation claims both owner groups at once, the tools' and the map's, for the whole
    // transform.
    Operation op({OwnerOf(tools), OwnerOf(map)}, OperationKind::Walk, routine);
    // The Operation is constructed with the GIL still held, and only then does RunReleased run the
    // call.
    RunReleased(op, call);
}

}  // namespace

// Gives code outside this anonymous namespace the same wrapping, with an owner chosen by the
// caller.
std::shared_ptr<MapFile> NewPythonMap(std::shared_ptr<MapFile> map, std::shared_ptr<Owner> owner) {
    return PythonMap(std::move(map), std::move(owner));
}

void BindDocument(py::module_& m) {
    // This runs before any class is made, so that later operations can tell whether they run on
    // the main thread for Ctrl-C checks.
    RememberMainThread();
    // The garbage-collector setup is passed at class creation, when pybind11 builds the heap type
    // and its slots.
    py::class_<MapFile, std::shared_ptr<MapFile>> mapClass(
        m, "MapFile", "One map document: its entities, read from and written to a .map file.",
        CollectableEvents<MapFile>(&MapCallables, &ClearMapCallables));
    // The constructor and the module-level CreateMapFile both go through PythonMap, so either way
    // the map gets an owner and the default events.
    mapClass.def(py::init([] { return PythonMap(CreateMapFile()); }))
        .def_property(
            "Entities",
            [](const MapRef& self) {
                // Reading the Entities is refused with the routine name "Entities" when
                // CheckObjectFree does not clear the map's owner group.
                CheckObjectFree(OwnerOf(self), "Entities");
                // The collection is tagged with the map's own shared owner, so entities reached
                // through it belong to the map's group.
                return Tag(self->Entities(), SharedOwnerOf(self));
            },
            [](const MapRef& self, const Held<Entities>& value) {
                // The setter checks the map with the same routine name as the getter.
                Owner* owner = OwnerOf(self);
                CheckObjectFree(owner, "Entities");
                // The groups are joined before the collection is stored, so the given collection's
                // group and the map's become one.
                if (Owner* from = value.owner(); owner && from) owner->Join(*from, "Entities");
                // The given collection itself is stored, as the docstring says: the map and the
                // caller then share it.
                self->Entities(value.object);
            },
            "The document, made empty on first use; setting shares the given collection (None: a new one "
            "on next use). velkor.Error 1002 while a load or save runs, or while another thread's operation "
            "holds the map.")
        .def(
            "LoadFile",
            [](const MapRef& self, py::handle filename) {
                // The path is converted before the Operation exists, so a bad filename raises
                // TypeError without claiming the map.
                const std::string path = PathArgument(filename);
                // LoadOrSave is the operation kind for LoadFile and for SaveFile.
                Operation op({OwnerOf(self)}, OperationKind::LoadOrSave, "LoadFile");
                RunReleased(op, [&] { self->LoadFile(path); });
            },
            py::arg("filename"),
            "Reads the file into the document (releases the GIL while it runs). When the load fails the "
            "document stays as it was.")
        .def(
            "SaveFile",
            [](const MapRef& self, py::handle filename) {
                const std::string path = PathArgument(filename);
                Operation op({OwnerOf(self)}, OperationKind::LoadOrSave, "SaveFile");
                // Same order as LoadFile: convert the path, claim the map, then run without the
                // GIL.
                RunReleased(op, [&] { self->SaveFile(path); });
            },
            py::arg("filename"), "Writes the document to the file, replacing it whole (releases the GIL).")
        .def(
            "copy",
            [](const MapRef& self) {
                // Copying is checked under the routine name "Clone", not "copy".
                CheckObjectFree(OwnerOf(self), "Clone");
                // PythonMap gives the clone a fresh owner and empty events. Setting on_loading on
                // a copy therefore leaves the original's handler alone.
                return PythonMap(self->Clone());
            },
            "An independent deep copy of the document, with the file name, ProgressInterval and "
            "ExtendedReading; no callbacks.")
        .def("__deepcopy__", [](py::handle self, py::handle) { return self.attr("copy")(); })
        .def_property_readonly("filename",
                               Guarded("filename", [](const MapFile& f) { return ToText(f.filename()); }))
        .def_property_readonly("FileSize", Guarded("FileSize", [](const MapFile& f) { return f.FileSize(); }))
        .def_property_readonly("BytesRead", Guarded("BytesRead", [](const MapFile& f) { return f.BytesRead(); }))
        .def_property_readonly("LineNumber",
                               Guarded("LineNumber", [](const MapFile& f) { return f.LineNumber(); }))
        .def_property_readonly(
            "Busy", [](const MapRef& self) { return self->Busy() || !Reachable(OwnerOf(self)); },
            "True while a load or save runs, or while any other operation holds the map (a transform, a "
            "merge, another thread's work on a map that shares its objects).")
        .def(
            "GetWorldspawn",
            [](const MapRef& self) {
                // Uses the same check name as Entities; the worldspawn gets the map's shared
                // owner, as the Entities collection does.
                CheckObjectFree(OwnerOf(self), "Entities");
                return Tag(self->GetWorldspawn(), SharedOwnerOf(self));
            },
            "The first entity of class worldspawn, or None.")
        .def_property_readonly("TotalBrushCount",
                               Guarded("TotalBrushCount", [](const MapFile& f) { return f.TotalBrushCount(); }))
        .def_property("ProgressInterval", py::overload_cast<>(&MapFile::ProgressInterval, py::const_),
                      py::overload_cast<std::int32_t>(&MapFile::ProgressInterval),
                      "Milliseconds between progress events; 0 or less: only the final one. Ctrl-C is looked "
                      "for at these events too.")
        .def("Abort", &MapFile::Abort, "Stops the running load or save at its next check point; any thread.")
        .def("HighestTarget",
             [](const MapRef& self) {
                 // Checked as an Entities read with CheckObjectFree.
                 CheckObjectFree(OwnerOf(self), "Entities");
                 return self->HighestTarget();
             })
        .def_property(
            "ExtendedReading", [](const MapRef& self) { return self->ExtendedReading(); },
            [](const MapRef& self, bool value) {
                // Only the setter is checked with CheckMapFree; reading ExtendedReading runs
                // unchecked.
                CheckMapFree(OwnerOf(self), "ExtendedReading");
                self->ExtendedReading(value);
            },
            "Whether LoadFile also reads brushDef items, Valve 220 axes and tabs; off by default.")
        .def_property_readonly("RawLine", Guarded("RawLine", [](const MapFile& f) { return ToText(f.RawLine()); }))
        .def("__repr__", [](py::handle self) {
            // The repr reads the guarded filename property, so it raises whenever that read is
            // refused.
            return "<velkor.MapFile " + py::repr(self.attr("filename")).cast<std::string>() + ">";
        });
    // Both docstrings end with kAbortRule, the rule shared by every abortable event.
    const std::string loadingDoc =
        std::string(
            "Called as on_loading(percent) while LoadFile runs, once ProgressInterval milliseconds have "
            "passed and once at a successful end.") +
        kAbortRule;
    const std::string savingDoc =
        std::string("Called as on_saving(percent) while SaveFile runs.") + kAbortRule;
    // busy is &MapBusy, so the handler cannot change during a load or save. keepEvent is true, so
    // assigning None leaves an empty LoadingEvent that still checks for Ctrl-C.
    CallbackProperty<LoadingEvent>(mapClass, "on_loading", &MapFile::FileLoading, loadingDoc.c_str(), &MapBusy,
                                   true);
    CallbackProperty<SavingEvent>(mapClass, "on_saving", &MapFile::FileSaving, savingDoc.c_str(), &MapBusy,
                                  true);
    // Same as MapFile(): a new map with its own owner.
    m.def("CreateMapFile", [] { return PythonMap(CreateMapFile()); });

    py::class_<SubstitutionTable> table(
        m, "SubstitutionTable", "Pairs of names for the texture or model swaps: Cell(column 0 or 1, row).");
    table.def(py::init<>())
        .def(py::init<std::size_t>(), py::arg("rows"))
        .def("IsInitialized", &SubstitutionTable::IsInitialized)
        .def("Rows", &SubstitutionTable::Rows)
        .def(
            "Cell",
            [](const SubstitutionTable& t, int column, std::size_t row) {
                // The column selects the first (0) or second (1) name of the row.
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
                 // Iteration builds a list of (first, second) tuples first, so the loop walks a
                 // snapshot: rows added while iterating do not appear.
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
            // A default-built table that IsInitialized() reports as false shows as
            // SubstitutionTable(). Otherwise the rows appear as a list of pairs, such as
            // SubstitutionTable([('a', 'b')]), which the pairs constructor reads back.
            if (!t.IsInitialized()) return std::string("SubstitutionTable()");
            return "SubstitutionTable(" + py::repr(py::list(py::iter(self))).cast<std::string>() + ")";
        });
    // A list of (a, b) pairs where a table is asked for.
    table.def(py::init([](const py::iterable& pairs) {
                  SubstitutionTable t;
                  for (py::handle pair : pairs) {
                      // The borrow does not check the type, so py::len raises TypeError for an
                      // object without a length.
                      const auto row = py::reinterpret_borrow<py::sequence>(pair);
                      // Each pair must hold exactly two items: [("red", "blue")] gives one row,
                      // while a three-item entry raises ValueError.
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
            // Fields are compared one by one; Textures and Models compare through
            // SubstitutionTable's ==.
            return a.Textures == b.Textures && a.Models == b.Models && a.SwapModels == b.SwapModels &&
                   a.SwapTextures == b.SwapTextures && a.AdjustTeamItems == b.AdjustTeamItems &&
                   a.AdjustSpawnFlags == b.AdjustSpawnFlags &&
                   a.AdjustRedBlueLighting == b.AdjustRedBlueLighting &&
                   a.Adjust3WAllianceSpawnFlags == b.Adjust3WAllianceSpawnFlags &&
                   a.AdjustRedBlueMessage == b.AdjustRedBlueMessage &&
                   a.HonorDuvraKeyValue == b.HonorDuvraKeyValue;
        },
        py::is_operator());
    // This second overload catches any other right-hand type and answers False.
    properties.def("__eq__", [](const ConversionProperties&, py::handle) { return false; });
    properties.def("__repr__", [](py::handle self) {
        std::string text = "ConversionProperties(";
        bool first = true;
        // Same field list as the def_readwrite lines and __eq__; a new field must be added in all
        // three places.
        for (const char* field : {"Textures", "Models", "SwapModels", "SwapTextures", "AdjustTeamItems",
                                  "AdjustSpawnFlags", "AdjustRedBlueLighting", "Adjust3WAllianceSpawnFlags",
                                  "AdjustRedBlueMessage", "HonorDuvraKeyValue"}) {
            text += first ? "" : ", ";
            text += std::string(field) + "=" + py::repr(self.attr(field)).cast<std::string>();
            first = false;
        }
        return text + ")";
    });

    using ToolsRef = std::shared_ptr<MirrorTools>;
    py::class_<MirrorTools, std::shared_ptr<MirrorTools>> tools(
        m, "MirrorTools", "Flips, rotates and team-converts a loaded map in place.",
        CollectableEvents<MirrorTools>(&ToolsCallables, &ClearToolsCallables));
    // Tools made from Python always have an owner and an empty NotificationEvent.
    tools.def(py::init(&PythonTools))
        .def("Abort", &MirrorTools::Abort, "Stops the running operation at its next check point; any thread.")
        .def_property("ProgressInterval", py::overload_cast<>(&MirrorTools::ProgressInterval, py::const_),
                      py::overload_cast<std::int32_t>(&MirrorTools::ProgressInterval))
        .def(
            "FlipMap",
            [](const ToolsRef& self, const MapRef& map, std::int32_t axis, bool textureLock, const vec3_t& origin) {
                // FlipMap runs without the GIL; the tools and the map stay claimed until it
                // returns.
                RunTransform(self, map, "FlipMap",
                             [&] { self->FlipMap(*map, AxisOf(axis), textureLock, origin); });
            },
            py::arg("map"), py::arg("axis"), py::arg("TextureLock") = false, py::arg("Origin") = vec3_t{},
            "Mirrors the map on the axis, in the plane through Origin (releases the GIL).")
        .def(
            "RotateMap",
            [](const ToolsRef& self, const MapRef& map, std::int32_t axis, double degrees, bool textureLock,
               const vec3_t& origin) {
                RunTransform(self, map, "RotateMap",
                             [&] { self->RotateMap(*map, AxisOf(axis), degrees, textureLock, origin); });
            },
            py::arg("map"), py::arg("axis"), py::arg("Degrees"), py::arg("TextureLock") = false,
            py::arg("Origin") = vec3_t{},
            "Turns the map by Degrees about the axis through Origin, clockwise seen from its positive end.")
        .def(
            "CTFConversion",
            [](const ToolsRef& self, const MapRef& map, const ConversionProperties& cp) {
                // cp is passed by reference into the released call; the Python caller's
                // ConversionProperties object is what the conversion reads.
                RunTransform(self, map, "CTFConversion", [&] { self->CTFConversion(*map, cp); });
            },
            py::arg("map"), py::arg("cp"),
            "Converts red team content to blue and back, by the switches of cp.");
    const std::string notificationDoc =
        std::string(
            "Called as on_notification(text, percent, kind) for every change (kind a NotificationType) "
            "and for progress alone (ntProgressOnly, text empty).") +
        kAbortRule;
    // With no busy test, on_notification can be replaced even during a transform; RaiseEvent's
    // copy of the shared_ptr keeps the running handler alive.
    bool (*never)(const MirrorTools&) = nullptr;  // changes whenever asked
    CallbackProperty<NotificationEvent>(tools, "on_notification", &MirrorTools::Notification,
                                        notificationDoc.c_str(), never, true);
    // Same as MirrorTools(): tools with their own owner and an empty NotificationEvent.
    m.def("CreateMirrorTools", &PythonTools);
}

}  // namespace velkor::python
