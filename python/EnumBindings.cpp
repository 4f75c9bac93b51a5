// The library's enumerations as enum.IntEnum classes, made from the C++ values so that they cannot drift.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Bindings.h"
#include "velkor/ctf/ConversionProperties.h"
#include "velkor/merge/MapMerge.h"
#include "velkor/operations/MirrorTools.h"

namespace velkor::python {

namespace {

// The classes, by name, for the events and records that hand out members; kept for the module's lifetime.
std::map<std::string, PyObject*>& Enums() {
    static auto* enums = new std::map<std::string, PyObject*>;
    return *enums;
}

py::object MakeEnum(py::handle scope, const char* name, const char* qualname,
                    const std::vector<std::pair<const char*, long>>& members, bool exportMembers) {
    py::list items;
    for (const auto& [member, value] : members) items.append(py::make_tuple(member, value));
    py::object cls = py::module_::import("enum").attr("IntEnum")(name, items, py::arg("module") = "velkor",
                                                                 py::arg("qualname") = qualname);
    scope.attr(name) = cls;
    if (exportMembers)
        for (const auto& member : members) scope.attr(member.first) = cls.attr(member.first);
    Enums()[qualname] = cls.inc_ref().ptr();
    return cls;
}

}  // namespace

py::object EnumValue(const char* enumName, long value) {
    return py::handle(Enums().at(enumName))(value);
}

void BindEnums(py::module_& m) {
    // As in the library's namespace, the members are names of the module too (velkor.xAxis).
    MakeEnum(m, "AxisConstants", "AxisConstants", {{"xAxis", xAxis}, {"yAxis", yAxis}, {"zAxis", zAxis}},
             true);
    MakeEnum(m, "NotificationType", "NotificationType",
             {{"ntProgressOnly", ntProgressOnly},
              {"ntStatus", ntStatus},
              {"ntChangedTeamItem", ntChangedTeamItem},
              {"ntChangedSpawnFlag", ntChangedSpawnFlag},
              {"ntChangedRedBlueLighting", ntChangedRedBlueLighting},
              {"ntChangedEntityAngle", ntChangedEntityAngle},
              {"ntSwappedTexture", ntSwappedTexture},
              {"ntSwappedModel", ntSwappedModel},
              {"ntHonoredDuvraKeyValue", ntHonoredDuvraKeyValue},
              {"ntChangedValue", ntChangedValue},
              {"ntChangedRedBlueMessage", ntChangedRedBlueMessage},
              {"ntTextureNotLocked", ntTextureNotLocked}},
             true);
    MakeEnum(m, "CTFColors", "CTFColors", {{"Red", Red}, {"Blue", Blue}}, true);
}

// MergeFindings.Limit is made with its class, in the merge's bindings.
void BindLimitEnum(py::handle findings) {
    using Limit = MergeFindings::Limit;
    MakeEnum(findings, "Limit", "MergeFindings.Limit",
             {{"Locations", static_cast<long>(Limit::Locations)},
              {"GameEntities", static_cast<long>(Limit::GameEntities)},
              {"Brushes", static_cast<long>(Limit::Brushes)},
              {"BrushSides", static_cast<long>(Limit::BrushSides)}},
             false);
}

}  // namespace velkor::python
