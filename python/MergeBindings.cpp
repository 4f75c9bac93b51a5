// The merge of several maps into one (MergeMaps), its options with Python callables, and what it found.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Callbacks.h"
#include "Ownership.h"
#include "velkor/merge/BrushForms.h"
#include "velkor/merge/MapMerge.h"

namespace velkor::python {

namespace {

// Adapts the merge's status event to a Python callable with one text argument; the call's result
// is discarded.
struct StatusEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(const std::string& text) const {
        // Merges run with the GIL released through RunReleased, so the event must take the GIL
        // before touching Python.
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        keep->Call(ToText(text));
    }
};

// Adapts the progress event: percent is passed as int and entry is passed through as given.
struct ProgressEvent {
    std::shared_ptr<PythonCallback> callback;
    void operator()(std::uint8_t percent, std::int32_t entry) const {
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        keep->Call(static_cast<int>(percent), entry);
    }
};

// Asks the Python callable whether to stop; Abort() on the call's outcome gives the answer.
struct AbortQuestion {
    std::shared_ptr<PythonCallback> callback;
    bool operator()() const {
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        return keep->Call().Abort();
    }
};

// A TextureSize or a (width, height) pair; None (or a failing callable) for an unknown image.
struct TextureSizeQuestion {
    std::shared_ptr<PythonCallback> callback;
    std::optional<TextureSize> operator()(const std::string& texture) const {
        py::gil_scoped_acquire gil;
        const auto keep = callback;  // the callable may replace this event while it runs
        // Only the callable's return value is used from here on.
        const py::object size = keep->Call(ToText(texture)).result;
        if (size.is_none()) return std::nullopt;
        try {
            // A TextureSize object is taken as it is; any other value is tried as a sequence of
            // ints, and only a pair counts. (256, 128) gives width 256 and height 128, while
            // (256,) or a non-number falls through to the warning.
            if (py::isinstance<TextureSize>(size)) return size.cast<TextureSize>();
            const auto pair = size.cast<std::vector<int>>();
            if (pair.size() == 2) return TextureSize{pair[0], pair[1]};
        } catch (const py::cast_error&) {
        }
        // An unusable value warns with RuntimeWarning instead of raising. If a warnings filter
        // turns the warning into an error, PyErr_WarnEx returns nonzero and the error is cleared,
        // so the merge still gets an unknown size.
        if (PyErr_WarnEx(PyExc_RuntimeWarning,
                         ("velkor: TextureSizes gave " + py::repr(size).cast<std::string>() + " for " +
                          texture + ", neither a TextureSize nor (width, height); taken as unknown")
                             .c_str(),
                         1) != 0)
            PyErr_Clear();
        return std::nullopt;
    }
};

// The merge's abort question as the binding asks it: a callable raised since the last check point, or the
// client's own question says so. Ctrl-C is the operation's control's to look for.
struct MergeAbort {
    // The client's own AbortRequested, kept as given; it may be empty.
    std::function<bool()> client;
    bool operator()() const {
        // A callable that raised since the last check point is looked for first, through the
        // current Operation, so the merge stops before the client's question is asked. With no
        // current operation only the client decides, and with no client the answer is false.
        if (Operation* op = Operation::Current(); op && op->Raised()) return true;
        return client && client();
    }
};

// The maps an operation over several maps holds.
std::vector<Owner*> OwnersOf(const std::vector<std::shared_ptr<MapFile>>& maps) {
    // One entry per map, in the maps' order; a map given twice appears twice, and a null owner
    // stays null for callers to skip.
    std::vector<Owner*> owners;
    for (const auto& map : maps) owners.push_back(OwnerOf(map));
    return owners;
}

// Reports the four callables the options hold to CollectableCallables.
std::vector<PyObject*> OptionCallables(const MergeOptions& o) {
    return {CallableOf<TextureSizeQuestion>(o.TextureSizes), CallableOf<StatusEvent>(o.Status),
            CallableOf<ProgressEvent>(o.Progress), CallableOf<AbortQuestion>(o.AbortRequested)};
}

void ClearOptionCallables(MergeOptions& o) {
    // Options are cleared to null, not to empty adapters; MergeAbort already treats an empty
    // client as no abort.
    o.TextureSizes = nullptr;
    o.Status = nullptr;
    o.Progress = nullptr;
    o.AbortRequested = nullptr;
}

// A record's text list as Python strings.
template <class Record>
void TextListField(py::class_<Record>& cls, const char* name, std::vector<std::string> Record::*member,
                   const char* doc) {
    cls.def_property_readonly(
        name,
        [member](const Record& r) {
            // A new list is built on each access, so changing it in Python leaves the record
            // unchanged.
            py::list items;
            for (const auto& text : r.*member) items.append(ToText(text));
            return items;
        },
        doc);
}

void BindOptions(py::module_& m) {
    py::class_<MergeOptions> optionsClass(m, "MergeOptions",
                                          "How MergeMaps runs: its callables and whether it unifies "
                                          "brush forms. An exception raised by a callable stops the merge "
                                          "and is raised again when MergeMaps returns.",
                                          CollectableCallables<MergeOptions>(&OptionCallables, &ClearOptionCallables));
    // UnifyBrushForms is a plain field, read and written directly; the callables go through
    // CallbackProperty.
    optionsClass.def(py::init<>()).def_readwrite("UnifyBrushForms", &MergeOptions::UnifyBrushForms);
    CallbackProperty<TextureSizeQuestion>(
        optionsClass, "TextureSizes", &MergeOptions::TextureSizes,
        "TextureSizes(texture) -> TextureSize, (width, height) or None: image sizes, "
        "needed only where brush primitives meet other brush forms.");
    CallbackProperty<StatusEvent>(optionsClass, "Status", &MergeOptions::Status,
                                  "Status(text): each step of the brush-form unification.");
    CallbackProperty<ProgressEvent>(
        optionsClass, "Progress", &MergeOptions::Progress,
        "Progress(percent, entry): before each entity of each map (entry from 1).");
    CallbackProperty<AbortQuestion>(
        optionsClass, "AbortRequested", &MergeOptions::AbortRequested,
        "AbortRequested() -> bool: asked at every check point; returning True stops the "
        "merge with velkor.Error -2147220501 \"Aborted action...\".");
    optionsClass.def("__repr__", [](py::handle self) {
        // repr always shows UnifyBrushForms and adds each callable only when it is set, each as
        // its own Python repr.
        std::string text = "<velkor.MergeOptions UnifyBrushForms=" + py::repr(self.attr("UnifyBrushForms")).cast<std::string>();
        for (const char* name : {"TextureSizes", "Status", "Progress", "AbortRequested"})
            if (!self.attr(name).is_none()) text += std::string(" ") + name + "=" + py::repr(self.attr(name)).cast<std::string>();
        return text + ">";
    });
}

void BindFindingRecords(py::class_<MergeFindings>& findings) {

    // The record types are nested in MergeFindings, so Python sees them as
    // MergeFindings.TeamCounts and so on; each gets ValueProtocol with its field names in the
    // order listed.
    py::class_<MergeFindings::TeamCounts> teams(findings, "TeamCounts");
    teams.def(py::init<>())
        .def_readwrite("Flags", &MergeFindings::TeamCounts::Flags)
        .def_readwrite("SpawnPoints", &MergeFindings::TeamCounts::SpawnPoints)
        .def_readwrite("PlayerStarts", &MergeFindings::TeamCounts::PlayerStarts);
    ValueProtocol(teams, "TeamCounts", {"Flags", "SpawnPoints", "PlayerStarts"});

    py::class_<MergeFindings::Renamed> renamed(findings, "Renamed");
    renamed.def(py::init<>()).def_readwrite("Entry", &MergeFindings::Renamed::Entry);
    // Text fields go through TextField, while numbers and lists are bound directly with
    // def_readwrite.
    TextField(renamed, "From", &MergeFindings::Renamed::From);
    TextField(renamed, "To", &MergeFindings::Renamed::To);
    renamed.def_readwrite("Keys", &MergeFindings::Renamed::Keys);
    ValueProtocol(renamed, "Renamed", {"Entry", "From", "To", "Keys"});

    py::class_<MergeFindings::DanglingLink> dangling(findings, "DanglingLink");
    dangling.def(py::init<>()).def_readwrite("Entry", &MergeFindings::DanglingLink::Entry);
    TextField(dangling, "Classname", &MergeFindings::DanglingLink::Classname);
    TextField(dangling, "Key", &MergeFindings::DanglingLink::Key);
    TextField(dangling, "Name", &MergeFindings::DanglingLink::Name);
    ValueProtocol(dangling, "DanglingLink", {"Entry", "Classname", "Key", "Name"});

    py::class_<MergeFindings::DoubledEntity> doubled(findings, "DoubledEntity");
    doubled.def(py::init<>());
    TextField(doubled, "Classname", &MergeFindings::DoubledEntity::Classname);
    TextField(doubled, "Origin", &MergeFindings::DoubledEntity::Origin);
    doubled.def_readwrite("Entries", &MergeFindings::DoubledEntity::Entries);
    ValueProtocol(doubled, "DoubledEntity", {"Classname", "Origin", "Entries"});

    py::class_<MergeFindings::TeamClassCount> teamClass(findings, "TeamClassCount");
    teamClass.def(py::init<>());
    TextField(teamClass, "Red", &MergeFindings::TeamClassCount::Red);
    TextField(teamClass, "Blue", &MergeFindings::TeamClassCount::Blue);
    teamClass.def_readwrite("RedCount", &MergeFindings::TeamClassCount::RedCount)
        .def_readwrite("BlueCount", &MergeFindings::TeamClassCount::BlueCount);
    ValueProtocol(teamClass, "TeamClassCount", {"Red", "Blue", "RedCount", "BlueCount"});

    py::class_<MergeFindings::ExtraWorlds> extraWorlds(findings, "ExtraWorlds");
    extraWorlds.def(py::init<>())
        .def_readwrite("Entry", &MergeFindings::ExtraWorlds::Entry)
        .def_readwrite("Count", &MergeFindings::ExtraWorlds::Count);
    ValueProtocol(extraWorlds, "ExtraWorlds", {"Entry", "Count"});
}

void BindLimitCrossed(py::class_<MergeFindings>& findings) {

    py::class_<MergeFindings::LimitCrossed> limit(findings, "LimitCrossed");
    limit.def(py::init<>())
        .def_property(
            "What",
            [](const MergeFindings::LimitCrossed& l) {
                // What is handed to Python as a MergeFindings.Limit value, looked up by its
                // number.
                return EnumValue("MergeFindings.Limit", static_cast<long>(l.What));
            },
            [](MergeFindings::LimitCrossed& l, int what) {
                l.What = static_cast<MergeFindings::Limit>(what);
            })
        .def_readwrite("Count", &MergeFindings::LimitCrossed::Count)
        .def_readwrite("Maximum", &MergeFindings::LimitCrossed::Maximum);
    ValueProtocol(limit, "LimitCrossed", {"What", "Count", "Maximum"});
}

void BindFindings(py::module_& m) {
    py::class_<MergeFindings> findings(m, "MergeFindings", "What a merge found in its result; warnings only.");
    // The Limit enum is bound before LimitCrossed, whose What getter hands out Limit values by
    // that name.
    BindLimitEnum(findings);
    BindFindingRecords(findings);
    BindLimitCrossed(findings);
    findings.def(py::init<>())
        .def_readwrite("Red", &MergeFindings::Red)
        .def_readwrite("Blue", &MergeFindings::Blue)
        .def_readwrite("NeutralFlags", &MergeFindings::NeutralFlags)
        .def_readwrite("TeamClasses", &MergeFindings::TeamClasses)
        .def_readwrite("ExtraWorldEntities", &MergeFindings::ExtraWorldEntities)
        .def_readwrite("RenamedLinks", &MergeFindings::RenamedLinks)
        .def_readwrite("RenamedTeams", &MergeFindings::RenamedTeams)
        .def_readwrite("DanglingLinks", &MergeFindings::DanglingLinks)
        .def_readwrite("DoubledEntities", &MergeFindings::DoubledEntities)
        .def_readwrite("EmptyEntries", &MergeFindings::EmptyEntries)
        .def_readwrite("LimitsCrossed", &MergeFindings::LimitsCrossed);
    ValueProtocol(findings, "MergeFindings",
                  {"Red", "Blue", "NeutralFlags", "TeamClasses", "ExtraWorldEntities", "RenamedLinks", "RenamedTeams", "DanglingLinks",
                   "DoubledEntities", "EmptyEntries", "LimitsCrossed"});
}

void BindResult(py::module_& m) {
    // MergeResult's fields are read-only from Python; RenamedKey is nested within it.
    py::class_<MergeResult> result(m, "MergeResult", "The merged map and what the merge did.");
    py::class_<MergeResult::RenamedKey> renamedKey(result, "RenamedKey");
    renamedKey.def(py::init<>()).def_readwrite("Entry", &MergeResult::RenamedKey::Entry);
    TextField(renamedKey, "Key", &MergeResult::RenamedKey::Key);
    TextField(renamedKey, "From", &MergeResult::RenamedKey::From);
    TextField(renamedKey, "To", &MergeResult::RenamedKey::To);
    ValueProtocol(renamedKey, "RenamedKey", {"Entry", "Key", "From", "To"});
    result.def_readonly("Map", &MergeResult::Map, "The merged map, sharing the sources' objects.")
        .def_readonly("RenamedKeys", &MergeResult::RenamedKeys, "The keys renamed, per map, per entity, \"target\", \"killtarget\", \"targetname\", then \"team\".")
        .def_readonly("EntityEntries", &MergeResult::EntityEntries, "For each merged entity, the map it came from (from 1).")
        .def_readonly("WorldEntry", &MergeResult::WorldEntry, "The map (from 1) whose world entity became the result's; 0 when no map has one.")
        .def_readonly("Findings", &MergeResult::Findings, "What the merge found in its result.");
    TextListField(result, "BrushFormSteps", &MergeResult::BrushFormSteps, "The steps of the brush-form unification.");
    result.def("__repr__", [](const MergeResult& r) {
        // The counts come from EntityEntries, one entry per merged entity, and from RenamedKeys.
        return "<velkor.MergeResult of " + std::to_string(r.EntityEntries.size()) + " entities, " +
               std::to_string(r.RenamedKeys.size()) + " renamed keys>";
    });
}

void BindMergeFunctions(py::module_& m) {
    m.def(
        "MergeMaps",
        [](const std::vector<std::shared_ptr<MapFile>>& maps, const std::optional<MergeOptions>& given) {
            // The options are copied, so the caller's MergeOptions object is untouched by what
            // follows.
            const MergeOptions options = given.value_or(MergeOptions{});
            MergeOptions asked = options;
            // The copy handed to the merge wraps the client's AbortRequested in MergeAbort, so a
            // callable that raised also stops the merge.
            asked.AbortRequested = MergeAbort{options.AbortRequested};
            MergeResult merged;
            {
                // The operation holds every source map for its scope and supplies the Control the
                // merge checks. It ends at the closing brace, before the result's owner is built.
                Operation op(OwnersOf(maps), OperationKind::Walk, "MergeMaps");
                asked.Control = op.Control();
                // RunReleased runs the merge without the GIL and returns its result.
                merged = RunReleased(op, [&] { return MergeMaps(maps, asked); });
            }
            // The result shares the maps' objects: from now on an operation on one holds them all.
            auto owner = Owner::Create();
            // The result's new owner is joined with each source's owner, skipping maps with none;
            // merging a and b puts the result, a and b under one joined owner.
            for (Owner* source : OwnersOf(maps))
                if (source) owner->Join(*source, "MergeMaps");
            // NewPythonMap installs the default events on the merged map and tags it with the
            // joined owner.
            merged.Map = NewPythonMap(std::move(merged.Map), std::move(owner));
            return merged;
        },
        py::arg("maps"), py::arg("options") = py::none(),
        "Merges the maps in their order into a new MapFile, sharing their objects (releases the GIL). A map "
        "given more than once is merged as a copy of itself after its first place. Refused (velkor.Error "
        "1002) while an operation runs on one of the maps.");
    m.def(
        "FreedAtSpawn", [](const Held<Entity>& entity) { return FreedAtSpawn(*entity); }, py::arg("entity"),
        "Whether the game frees this entity when it spawns the level.");
    m.def(
        "CountBrushForms",
        [](const std::vector<std::shared_ptr<MapFile>>& maps) {
            // The operation holds the maps while they are counted; there is no RunReleased here,
            // so the count runs with the GIL held.
            Operation op(OwnersOf(maps), OperationKind::Walk, "CountBrushForms");
            return CountBrushForms(maps);
        },
        py::arg("maps"));
    m.def(
        "UnifyBrushForms",
        [](const std::vector<std::shared_ptr<MapFile>>& maps, py::object sizes, py::object status) {
            // A None argument leaves the lookup or the status function empty; otherwise the Python
            // callable is wrapped in the same adapter MergeOptions uses, named "sizes" or
            // "status".
            TextureSizeLookup lookup;
            if (!sizes.is_none())
                lookup = TextureSizeQuestion{std::make_shared<PythonCallback>(sizes, "sizes")};
            std::function<void(const std::string&)> onStatus;
            if (!status.is_none()) onStatus = StatusEvent{std::make_shared<PythonCallback>(status, "status")};
            std::vector<std::string> steps;
            {
                Operation op(OwnersOf(maps), OperationKind::Walk, "UnifyBrushForms");
                // The operation ends at the brace, before the steps are turned into Python
                // strings.
                steps = RunReleased(op, [&] { return UnifyBrushForms(maps, lookup, onStatus); });
            }
            py::list texts;
            for (const auto& step : steps) texts.append(ToText(step));
            return texts;
        },
        py::arg("maps"), py::arg("sizes") = py::none(), py::arg("status") = py::none(),
        "Brings the maps to one brush form, losslessly; returns the steps taken.");
}

}  // namespace

// The option, finding and result types are registered before the functions that take and return
// them.
void BindMerge(py::module_& m) {
    BindOptions(m);
    BindFindings(m);
    BindResult(m);
    BindMergeFunctions(m);
}

}  // namespace velkor::python
