// The map's objects: Entities, Entity, Keys, Key, Brushes and the brush items. Each is shared through a
// std::shared_ptr, so an object held by Python outlives the map it came from. The collections keep their own
// members (Item counts from 1) and take Python's protocols as well ([i] counts from 0, negative from the
// end).
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Bindings.h"
#include "velkor/model/Brushes.h"
#include "velkor/model/Entities.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Keys.h"

namespace velkor::python {

namespace {

// Walks a collection by position, so that changing it while walking raises nothing worse than a skip.
template <class Collection>
struct PositionIterator {
    std::shared_ptr<Collection> collection;
    std::int32_t next = 1;
};

// A Python index (from 0, negative from the end) as the library's position (from 1); IndexError outside.
std::int32_t PositionOf(std::int64_t index, std::int32_t count) {
    if (index < 0) index += count;
    if (index < 0 || index >= count) throw py::index_error("index out of range");
    return static_cast<std::int32_t>(index + 1);
}

template <class Collection>
py::object ElementAt(const Collection& c, std::int32_t position) {
    return py::cast(c.Item(position));
}

template <class Collection>
py::list Slice(const Collection& c, const py::slice& slice) {
    std::size_t start = 0, stop = 0, step = 0, length = 0;
    if (!slice.compute(static_cast<std::size_t>(c.Count()), &start, &stop, &step, &length))
        throw py::error_already_set();
    py::list items;
    for (std::size_t i = 0; i < length; ++i, start += step)
        items.append(ElementAt(c, static_cast<std::int32_t>(start + 1)));
    return items;
}

template <class Collection>
bool HoldsObject(const Collection& c, py::handle object) {
    for (const auto& element : c)
        if (py::cast(element).is(object)) return true;
    return false;
}

// What the three collections share: Count, Clear, Remove by position, and the sequence protocols.
template <class Collection>
void SequenceProtocol(py::class_<Collection, std::shared_ptr<Collection>>& cls, const char* name) {
    using Iterator = PositionIterator<Collection>;
    const std::string iteratorName = std::string(name) + "Iterator";
    py::class_<Iterator>(cls, iteratorName.c_str())
        .def("__iter__", [](py::handle self) { return self; })
        .def("__next__", [](Iterator& it) {
            if (it.next > it.collection->Count()) throw py::stop_iteration();
            return ElementAt(*it.collection, it.next++);
        });
    cls.def_property_readonly("Count", &Collection::Count, "The number of elements.")
        .def("Clear", &Collection::Clear, "Drops every element (the elements live on while held elsewhere).")
        .def("Remove", py::overload_cast<std::int32_t>(&Collection::Remove), py::arg("position"),
             "Removes the element at position (from 1).")
        .def("__len__", &Collection::Count)
        .def("__iter__",
             [](const std::shared_ptr<Collection>& c) {
                 return Iterator{c, 1};
             })
        .def("__getitem__", [](const Collection& c,
                               std::int64_t index) { return ElementAt(c, PositionOf(index, c.Count())); })
        .def("__getitem__", &Slice<Collection>)
        .def("__delitem__", [](Collection& c, std::int64_t index) { c.Remove(PositionOf(index, c.Count())); })
        .def("__bool__", [](const Collection&) { return true; })
        .def("__repr__", [name](const Collection& c) {
            return "<velkor." + std::string(name) + " of " + std::to_string(c.Count()) + ">";
        });
}

}  // namespace

void BindModel(py::module_& m) {
    py::class_<Key, std::shared_ptr<Key>> keyClass(m, "Key", "One key/value pair of an entity.");
    keyClass
        .def_property(
            "Name", [](const Key& k) { return ToText(k.Name()); },
            [](Key& k, py::handle v) { k.Name(FromText(v)); },
            "The key's name; setting it does not change the name its Keys collection finds it by.")
        .def_property(
            "Value", [](const Key& k) { return ToText(k.Value()); },
            [](Key& k, py::handle v) { k.Value(FromText(v)); }, "The key's value.")
        .def("__repr__", [](py::handle self) {
            return "<velkor.Key " + py::repr(self.attr("Name")).cast<std::string>() + ": " +
                   py::repr(self.attr("Value")).cast<std::string>() + ">";
        });

    py::class_<Keys, std::shared_ptr<Keys>> keys(m, "Keys",
                                                 "The keys of one entity, in file order; found by position "
                                                 "(Item from 1, [i] from 0) or by name in any letter case.");
    SequenceProtocol(keys, "Keys");
    keys.def(
            "Add",
            [](Keys& k, py::handle name, py::handle value) { return k.Add(FromText(name), FromText(value)); },
            py::arg("Name"), py::arg("Value"),
            "Adds a key under its name in lower case; velkor.Error 457 when one of that name is present.")
        .def("AddSilent", &Keys::AddSilent, py::arg("objKey"),
             "Appends the key itself, not found by its name.")
        .def("Exists", py::overload_cast<std::int32_t>(&Keys::Exists, py::const_), py::arg("vntIndexKey"))
        .def(
            "Exists", [](const Keys& k, py::handle name) { return k.Exists(FromText(name)); },
            py::arg("vntIndexKey"))
        .def("Item", py::overload_cast<std::int32_t>(&Keys::Item, py::const_), py::arg("vntIndexKey"),
             "The key at position (from 1) or of that name; None when there is none.")
        .def(
            "Item", [](const Keys& k, py::handle name) { return k.Item(FromText(name)); },
            py::arg("vntIndexKey"))
        .def(
            "Remove", [](Keys& k, py::handle name) { k.Remove(FromText(name)); }, py::arg("vntIndexKey"))
        .def("__getitem__",
             [](const Keys& k, py::str name) {
                 auto found = k.Item(FromText(name));
                 if (!found) throw py::key_error(py::repr(name).cast<std::string>());
                 return found;
             })
        .def("__delitem__",
             [](Keys& k, py::str name) {
                 const std::string text = FromText(name);
                 if (!k.Exists(text)) throw py::key_error(py::repr(name).cast<std::string>());
                 k.Remove(text);
             })
        .def("__contains__", [](const Keys& k, py::str name) { return k.Exists(FromText(name)); })
        .def("__contains__", [](const Keys& k, py::handle object) { return HoldsObject(k, object); })
        .def(
            "get",
            [](const Keys& k, py::str name, py::object fallback) -> py::object {
                auto found = k.Item(FromText(name));
                return found ? py::cast(found) : fallback;
            },
            py::arg("name"), py::arg("default") = py::none(), "The key of that name, or default.");

    py::class_<BrushItem, std::shared_ptr<BrushItem>>(m, "BrushItem",
                                                      "Common base of Brush, PatchDef2 and BrushDef.");

    py::class_<Brush, BrushItem, std::shared_ptr<Brush>>(
        m, "Brush", "A classic brush; faces read and set as whole copies.")
        .def_property("faces", py::overload_cast<>(&Brush::faces, py::const_),
                      py::overload_cast<std::vector<face_t>>(&Brush::faces))
        .def_property("mins", py::overload_cast<>(&Brush::mins, py::const_),
                      py::overload_cast<const vec3_t&>(&Brush::mins))
        .def_property("maxs", py::overload_cast<>(&Brush::maxs, py::const_),
                      py::overload_cast<const vec3_t&>(&Brush::maxs))
        .def_property("TextureAxes", py::overload_cast<>(&Brush::TextureAxes, py::const_),
                      py::overload_cast<std::vector<texaxes_t>>(&Brush::TextureAxes),
                      "The Valve 220 texture axes, one per face; empty for a classic brush.")
        .def_property_readonly("IsValve220", &Brush::IsValve220)
        .def("__repr__", [](const Brush& b) {
            return "<velkor.Brush of " + std::to_string(b.facesRef().size()) + " faces>";
        });

    py::class_<PatchDef2, BrushItem, std::shared_ptr<PatchDef2>>(m, "PatchDef2", "A bezier patch.")
        .def_property(
            "texture", [](const PatchDef2& p) { return ToText(p.texture()); },
            [](PatchDef2& p, py::handle v) { p.texture(FromText(v)); })
        .def_property("width", py::overload_cast<>(&PatchDef2::width, py::const_),
                      py::overload_cast<std::uint8_t>(&PatchDef2::width))
        .def_property("height", py::overload_cast<>(&PatchDef2::height, py::const_),
                      py::overload_cast<std::uint8_t>(&PatchDef2::height))
        .def_property("contents", py::overload_cast<>(&PatchDef2::contents, py::const_),
                      py::overload_cast<std::int32_t>(&PatchDef2::contents))
        .def_property("flags", py::overload_cast<>(&PatchDef2::flags, py::const_),
                      py::overload_cast<std::int32_t>(&PatchDef2::flags))
        .def_property("Value", py::overload_cast<>(&PatchDef2::Value, py::const_),
                      py::overload_cast<std::int32_t>(&PatchDef2::Value))
        .def_property("faces", py::overload_cast<>(&PatchDef2::faces, py::const_),
                      py::overload_cast<std::vector<face_t>>(&PatchDef2::faces),
                      "The control matrix, one face_t per row.")
        .def("__repr__", [](const PatchDef2& p) {
            return "<velkor.PatchDef2 " + std::to_string(p.width()) + "x" + std::to_string(p.height()) + ">";
        });

    py::class_<BrushDef, BrushItem, std::shared_ptr<BrushDef>>(m, "BrushDef",
                                                               "A brush in the brush-primitives form.")
        .def_property("faces", py::overload_cast<>(&BrushDef::faces, py::const_),
                      py::overload_cast<std::vector<face_t>>(&BrushDef::faces))
        .def_property("TextureMatrices", py::overload_cast<>(&BrushDef::TextureMatrices, py::const_),
                      py::overload_cast<std::vector<texmat_t>>(&BrushDef::TextureMatrices))
        .def("__repr__", [](const BrushDef& b) {
            return "<velkor.BrushDef of " + std::to_string(b.facesRef().size()) + " faces>";
        });

    py::class_<Brushes, std::shared_ptr<Brushes>> brushes(m, "Brushes",
                                                          "The brush items of an entity, in file order.");
    SequenceProtocol(brushes, "Brushes");
    brushes
        .def(
            "AddBrush", [](Brushes& b, py::object) { return b.AddBrush(); }, py::arg("Key") = py::none(),
            "Appends a new brush; Key is accepted and ignored.")
        .def(
            "AddPatchDef2", [](Brushes& b, py::object) { return b.AddPatchDef2(); },
            py::arg("Key") = py::none())
        .def(
            "AddBrushDef", [](Brushes& b, py::object) { return b.AddBrushDef(); },
            py::arg("Key") = py::none())
        .def(
            "AddSilent",
            [](Brushes& b, py::handle object) {
                // Any other kind of object is ignored, as the library ignores it.
                if (py::isinstance<BrushItem>(object)) b.AddSilent(object.cast<std::shared_ptr<BrushItem>>());
            },
            py::arg("obj"), "Appends a brush item itself; an object of any other kind is ignored.")
        .def(
            "Item", [](const Brushes& b, std::int32_t position) { return b.Item(position); },
            py::arg("vntIndexKey"), "The item at position, from 1.")
        .def(
            "Item", [](const Brushes& b, py::handle key) { return b.Item(FromText(key)); },
            py::arg("vntIndexKey"))
        .def("__getitem__",
             [](const Brushes&, py::str key) -> py::object {
                 throw py::key_error(std::string(py::repr(key)));
             })
        .def("__contains__", [](const Brushes& b, py::handle object) { return HoldsObject(b, object); });

    py::class_<Entity, std::shared_ptr<Entity>>(m, "Entity",
                                                "One entity of a map: its keys and its brush items.")
        .def_property_readonly("Brushes", &Entity::Brushes)
        .def_property_readonly("Keys", &Entity::Keys)
        .def_property(
            "Classname", [](const Entity& e) { return ToText(e.Classname()); },
            [](Entity& e, py::handle v) { e.Classname(FromText(v)); },
            "The \"classname\" value, or \"\"; setting changes an existing \"classname\" only.")
        .def(
            "FindKey", [](const Entity& e, py::handle name) { return e.FindKey(FromText(name)); },
            py::arg("name"), "The key of that name in any letter case, or None.")
        .def("__repr__", [](py::handle self) {
            return "<velkor.Entity " + py::repr(self.attr("Classname")).cast<std::string>() + ">";
        });

    py::class_<Entities, std::shared_ptr<Entities>> entities(m, "Entities",
                                                             "The entities of a map, in file order.");
    SequenceProtocol(entities, "Entities");
    entities.def("Add", &Entities::Add, "Appends a new empty entity and returns it.")
        .def("AddSilent", &Entities::AddSilent, py::arg("objEntity"),
             "Appends the entity itself (shared, not copied).")
        .def(
            "Item", [](const Entities& e, std::int32_t position) { return e.Item(position); },
            py::arg("vntIndexKey"), "The entity at position, from 1.")
        .def(
            "Item", [](const Entities& e, py::handle key) { return e.Item(FromText(key)); },
            py::arg("vntIndexKey"))
        .def("__getitem__",
             [](const Entities&, py::str key) -> py::object {
                 throw py::key_error(std::string(py::repr(key)));
             })
        .def("__contains__", [](const Entities& e, py::handle object) { return HoldsObject(e, object); });
}

}  // namespace velkor::python
