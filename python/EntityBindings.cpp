// Entity and Entities, the document's entities in file order.
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Bindings.h"
#include "Collections.h"
#include "Ownership.h"
#include "velkor/model/Entities.h"
#include "velkor/model/Entity.h"

namespace velkor::python {

namespace {

using EntityRef = Held<Entity>;
using EntitiesRef = Held<Entities>;

// Compares two names with only the ASCII letters folded to lower case; every other byte must match
// exactly, names of different lengths never match, and two empty names do.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only 'A' to 'Z' are shifted: 'Q' becomes 'Q' - 'A' + 'a', which is 'q'; digits,
        // underscores and non-ASCII bytes stay as they are.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Entity is held by std::shared_ptr, as Entities is; every object that Brushes, Keys and FindKey
// hand back first goes through e.Pass, as by_classname's results do.
void BindEntity(py::module_& m) {
    py::class_<Entity, std::shared_ptr<Entity>>(m, "Entity", "One entity of a map: its keys and its brush items.")
        .def_property_readonly(
            "Brushes", [](const EntityRef& e) { return e.Pass(e->Brushes()); }, "The entity's brush items.")
        .def_property_readonly(
            "Keys", [](const EntityRef& e) { return e.Pass(e->Keys()); }, "The entity's keys.")
        .def_property(
            "Classname", [](const EntityRef& e) { return ToText(e->Classname()); },
            [](const EntityRef& e, const Text& v) { e->Classname(v.value); },
            "The \"classname\" value, or \"\"; setting changes an existing \"classname\" only.")
        .def(
            "FindKey", [](const EntityRef& e, const Text& name) { return e.Pass(e->FindKey(name.value)); },
            py::arg("name"), "The key of that name in any letter case, or None.")
        .def("__repr__", [](py::handle self) {
            // Reads Classname back through the Python attribute and wraps it in repr, so the value
            // appears in its repr form inside the angle brackets.
            return "<velkor.Entity " + py::repr(self.attr("Classname")).cast<std::string>() + ">";
        });
}

// Entities' own methods, added after the sequence and iteration protocols; the text overload of
// Item and __getitem__ with a str always raise the key-not-found error.
void EntitiesMembers(py::class_<Entities, std::shared_ptr<Entities>>& entities) {
    entities
        .def(
            "Add", [](const EntitiesRef& e) { return e.Pass(e->Add()); },
            "Appends a new empty entity and returns it.")
        .def(
            "AddSilent",
            [](const EntitiesRef& e, const EntityRef& entity) {
                // JoinOwners runs before the append, so if it throws, AddSilent is never reached
                // and the collection stays as it was.
                JoinOwners(e, entity, "AddSilent");
                e->AddSilent(entity.object);
            },
            py::arg("objEntity"), "Appends the entity itself (shared, not copied).")
        .def(
            "Item", [](const EntitiesRef& e, std::int32_t position) { return e.Pass(e->Item(position)); },
            py::arg("vntIndexKey"), "The entity at position, from 1; velkor.ItemIndexError outside.")
        .def(
            "Item", [](const EntitiesRef&, const Text&) -> std::shared_ptr<Entity> { RaiseKeyError(); },
            py::arg("vntIndexKey"))
        .def("__getitem__", [](const EntitiesRef&, const py::str&) -> py::object { RaiseKeyError(); })
        .def(
            "by_classname",
            [](const EntitiesRef& e, const Text& classname) {
                // Walks the entities in collection order and keeps each whose class name matches
                // by SameName, so "WORLDSPAWN" finds "worldspawn"; no match gives an empty list.
                std::vector<std::shared_ptr<Entity>> found;
                for (const auto& entity : *e)
                    if (SameName(entity->Classname(), classname.value)) found.push_back(e.Pass(entity));
                return found;
            },
            py::arg("classname"),
            "The entities of that class name (in any letter case, as key names are found), in map order.");
}

}  // namespace

// Entity is bound first, so pybind11 already knows velkor.Entity when it writes the signatures of
// the Entities methods that return entities.
void BindEntities(py::module_& m) {
    BindEntity(m);
    py::class_<Entities, std::shared_ptr<Entities>> entities(m, "Entities", "The entities of a map, in file order.");
    SequenceProtocol(entities, "Entities");
    ElementIteration(entities, "Entities");
    EntitiesMembers(entities);
}

}  // namespace velkor::python
