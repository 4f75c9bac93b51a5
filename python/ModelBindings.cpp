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
#include "Ownership.h"
#include "velkor/model/Brushes.h"
#include "velkor/model/Entities.h"
#include "velkor/model/Entity.h"
#include "velkor/model/Keys.h"

namespace velkor::python {

namespace {

// Walks a collection by position, so that changing it while walking raises nothing worse than a skip.
template <class Collection>
struct PositionIterator {
    // Kept as a Held so each step can check its group again: the Held caster's check runs only
    // when a Python argument is loaded, never for a Held already stored here.
    Held<Collection> collection;
    // The position, counted from 1, that the next __next__ hands out; it only grows.
    std::int32_t next = 1;
};

// A Python index (from 0, negative from the end) as the library's position (from 1); IndexError outside.
std::int32_t PositionOf(std::int64_t index, std::int32_t count) {
    // A negative index counts from the end: -1 with a count of 5 becomes 4 and so position 5. An
    // index of 5 or -6 with a count of 5 raises IndexError, and with a count of 0 every index
    // does.
    if (index < 0) index += count;
    if (index < 0 || index >= count) throw py::index_error("index out of range");
    return static_cast<std::int32_t>(index + 1);
}

// The element at a position counted from 1, handed to Python through Pass so that it carries the
// collection's owner and later calls on it are checked against the same group.
template <class Collection>
py::object ElementAt(const Held<Collection>& c, std::int32_t position) {
    return py::cast(c.Pass(c->Item(position)));
}

// A slice comes back as a Python list of the elements, not as a new collection.
template <class Collection>
py::list Slice(const Held<Collection>& c, const py::slice& slice) {
    std::size_t start = 0, stop = 0, step = 0, length = 0;
    // compute resolves start, stop and step against Count as Python lists do and sets length to
    // the number of items. For Count 5 and [1::2] it gives start 1, step 2, length 2, so positions
    // 2 and 4 are taken. On failure (a zero step, say) a Python error is already set, and
    // error_already_set carries it up.
    if (!slice.compute(static_cast<std::size_t>(c->Count()), &start, &stop, &step, &length))
        throw py::error_already_set();
    py::list items;
    for (std::size_t i = 0; i < length; ++i, start += step)
        items.append(ElementAt(c, static_cast<std::int32_t>(start + 1)));
    return items;
}

// Identity, not equality: each element is cast through Pass, which finds the wrapper Python
// already has for that address, and is compared with object by is. The cost is linear in Count.
template <class Collection>
bool HoldsObject(const Held<Collection>& c, py::handle object) {
    for (const auto& element : *c)
        if (py::cast(c.Pass(element)).is(object)) return true;
    return false;
}

// An element added to a collection belongs to the collection's map from then on: their groups become one.
template <class Collection, class T>
void JoinOwners(const Held<Collection>& c, const Held<T>& element, const char* routine) {
    // A null owner on either side means there is no group to merge, and the add goes ahead
    // unjoined. Join raises the busy error while either group runs an operation.
    Owner* to = c.owner();
    Owner* from = element.owner();
    if (to && from) to->Join(*from, routine);
}

// What the three collections share: Count, Clear, Remove by position, and the sequence protocols.
template <class Collection>
void SequenceProtocol(py::class_<Collection, std::shared_ptr<Collection>>& cls, const char* name) {
    using Iterator = PositionIterator<Collection>;
    using Self = Held<Collection>;
    // The iterator type is registered inside the collection's class, as KeysIterator,
    // BrushesIterator or EntitiesIterator.
    const std::string iteratorName = std::string(name) + "Iterator";
    py::class_<Iterator>(cls, iteratorName.c_str())
        .def("__iter__", [](py::handle self) { return self; })
        .def("__next__", [](Iterator& it) {
            // The iterator can outlive the call that made it, so each step checks again that no
            // operation holds the collection's group; the error names the collection's class.
            CheckObjectFree(it.collection.owner(), ClassName<Collection>::value);
            // Count is read on every step, so elements appended while walking are reached.
            // Example: with Count 3 the iterator hands out positions 1, 2 and 3, then stops when
            // next is 4.
            if (it.next > it.collection->Count()) throw py::stop_iteration();
            return ElementAt(it.collection, it.next++);
        });
    // Each member takes self as a Held, so every call is first checked against the group.
    // __getitem__ is defined twice, and pybind11 tries the integer overload before the slice one.
    // __bool__ returns True, so an empty collection is still truthy instead of Python falling back
    // to __len__.
    cls.def_property_readonly(
           "Count", [](const Self& c) { return c->Count(); }, "The number of elements.")
        .def(
            "Clear", [](const Self& c) { c->Clear(); },
            "Drops every element (the elements live on while held elsewhere).")
        .def(
            "Remove", [](const Self& c, std::int32_t position) { c->Remove(position); }, py::arg("position"),
            "Removes the element at position (from 1).")
        .def("__len__", [](const Self& c) { return c->Count(); })
        .def("__iter__", [](const Self& c) { return Iterator{c, 1}; })
        .def("__getitem__",
             [](const Self& c, std::int64_t index) { return ElementAt(c, PositionOf(index, c->Count())); })
        .def("__getitem__", &Slice<Collection>)
        .def("__delitem__",
             [](const Self& c, std::int64_t index) { c->Remove(PositionOf(index, c->Count())); })
        .def("__bool__", [](const Self&) { return true; })
        .def("__repr__", [name](const Self& c) {
            // Only the class name and count are shown, e.g. <velkor.Keys of 3>, so no element is
            // read.
            return "<velkor." + std::string(name) + " of " + std::to_string(c->Count()) + ">";
        });
}

}  // namespace

// BrushItem is registered before Brush, PatchDef2 and BrushDef because pybind11 needs a base class
// registered before the classes that derive from it.
void BindModel(py::module_& m) {
    using KeyRef = Held<Key>;
    // Each class is held by std::shared_ptr, so Python and the library share the object, and a
    // pointer retagged through Pass casts to the same wrapper.
    py::class_<Key, std::shared_ptr<Key>> keyClass(m, "Key", "One key/value pair of an entity.");
    keyClass
        .def_property(
            "Name", [](const KeyRef& k) { return ToText(k->Name()); },
            [](const KeyRef& k, py::handle v) { k->Name(FromText(v)); },
            "The key's name; setting it does not change the name its Keys collection finds it by. A double "
            "quote, a NUL or a line break is refused (velkor.Error 1013).")
        .def_property(
            "Value", [](const KeyRef& k) { return ToText(k->Value()); },
            [](const KeyRef& k, py::handle v) { k->Value(FromText(v)); },
            "The key's value; a double quote, a NUL or a line break is refused (velkor.Error 1013).")
        .def("__repr__", [](py::handle self) {
            // The repr reads the Name and Value attributes instead of the Key, so each read runs
            // its property's own busy check and text conversion.
            return "<velkor.Key " + py::repr(self.attr("Name")).cast<std::string>() + ": " +
                   py::repr(self.attr("Value")).cast<std::string>() + ">";
        });

    using KeysRef = Held<Keys>;
    py::class_<Keys, std::shared_ptr<Keys>> keys(m, "Keys",
                                                 "The keys of one entity, in file order; found by position "
                                                 "(Item from 1, [i] from 0) or by name in any letter case.");
    // SequenceProtocol comes first, so for __getitem__ and __delitem__ pybind11 tries the integer
    // and slice forms before the str forms defined below.
    SequenceProtocol(keys, "Keys");
    keys.def(
            "Add",
            [](const KeysRef& k, py::handle name, py::handle value) {
                // The new Key is returned through Pass, tagged with this collection's owner.
                return k.Pass(k->Add(FromText(name), FromText(value)));
            },
            py::arg("Name"), py::arg("Value"),
            "Adds a key under its name in lower case; velkor.Error 457 when one of that name is present, "
            "1013 when the name or the value holds a double quote, a NUL or a line break.")
        .def(
            "AddSilent",
            [](const KeysRef& k, const KeyRef& key) {
                // Joining before AddSilent means a busy refusal leaves the collection unchanged.
                // Once added, the key's group and this map's group are one.
                JoinOwners(k, key, "AddSilent");
                k->AddSilent(key.object);
            },
            py::arg("objKey"), "Appends the key itself, not found by its name.")
        .def(
            "Exists", [](const KeysRef& k, std::int32_t position) { return k->Exists(position); },
            py::arg("vntIndexKey"))
        .def(
            "Exists", [](const KeysRef& k, py::handle name) { return k->Exists(FromText(name)); },
            py::arg("vntIndexKey"))
        .def(
            "Item", [](const KeysRef& k, std::int32_t position) { return k.Pass(k->Item(position)); },
            py::arg("vntIndexKey"), "The key at position (from 1) or of that name; None when there is none.")
        .def(
            "Item", [](const KeysRef& k, py::handle name) { return k.Pass(k->Item(FromText(name))); },
            py::arg("vntIndexKey"))
        .def(
            "Remove", [](const KeysRef& k, py::handle name) { k->Remove(FromText(name)); },
            py::arg("vntIndexKey"))
        .def("__getitem__",
             [](const KeysRef& k, py::str name) {
                 // Unlike Item, which answers None, a missing name raises KeyError with the name's
                 // repr, as a dict does.
                 auto found = k->Item(FromText(name));
                 if (!found) throw py::key_error(py::repr(name).cast<std::string>());
                 return k.Pass(found);
             })
        .def("__delitem__",
             [](const KeysRef& k, py::str name) {
                 const std::string text = FromText(name);
                 // Exists is asked first so that a missing name raises KeyError here.
                 if (!k->Exists(text)) throw py::key_error(py::repr(name).cast<std::string>());
                 k->Remove(text);
             })
        .def("__contains__", [](const KeysRef& k, py::str name) { return k->Exists(FromText(name)); })
        .def("__contains__", [](const KeysRef& k, py::handle object) { return HoldsObject(k, object); })
        .def(
            "get",
            [](const KeysRef& k, py::str name, py::object fallback) -> py::object {
                auto found = k->Item(FromText(name));
                // A missing name returns fallback as given; a found key goes through Pass, so it
                // carries this collection's owner.
                return found ? py::cast(k.Pass(found)) : fallback;
            },
            py::arg("name"), py::arg("default") = py::none(), "The key of that name, or default.");

    py::class_<BrushItem, std::shared_ptr<BrushItem>>(m, "BrushItem",
                                                      "Common base of Brush, PatchDef2 and BrushDef.");

    using BrushRef = Held<Brush>;
    // The vectors pass through pybind11/stl.h into Python lists, so b.faces.append(f) changes only
    // the returned list and leaves the brush as it was until the list is assigned back.
    py::class_<Brush, BrushItem, std::shared_ptr<Brush>>(
        m, "Brush", "A classic brush; faces read and set as whole copies.")
        .def_property(
            "faces", [](const BrushRef& b) { return b->faces(); },
            [](const BrushRef& b, std::vector<face_t> faces) { b->faces(std::move(faces)); })
        .def_property(
            "mins", [](const BrushRef& b) { return b->mins(); },
            [](const BrushRef& b, const vec3_t& v) { b->mins(v); })
        .def_property(
            "maxs", [](const BrushRef& b) { return b->maxs(); },
            [](const BrushRef& b, const vec3_t& v) { b->maxs(v); })
        .def_property(
            "TextureAxes", [](const BrushRef& b) { return b->TextureAxes(); },
            [](const BrushRef& b, std::vector<texaxes_t> axes) { b->TextureAxes(std::move(axes)); },
            "The Valve 220 texture axes, one per face; empty for a classic brush.")
        .def_property_readonly("IsValve220", [](const BrushRef& b) { return b->IsValve220(); })
        .def("__repr__", [](const BrushRef& b) {
            // Gives a face count, such as <velkor.Brush of 6 faces>.
            return "<velkor.Brush of " + std::to_string(b->facesRef().size()) + " faces>";
        });

    using PatchRef = Held<PatchDef2>;
    // width and height are set as std::uint8_t, so pybind11 refuses a negative value or one above
    // 255 with a TypeError for no matching overload.
    py::class_<PatchDef2, BrushItem, std::shared_ptr<PatchDef2>>(m, "PatchDef2", "A bezier patch.")
        .def_property(
            "texture", [](const PatchRef& p) { return ToText(p->texture()); },
            [](const PatchRef& p, py::handle v) { p->texture(FromText(v)); })
        .def_property(
            "width", [](const PatchRef& p) { return p->width(); },
            [](const PatchRef& p, std::uint8_t v) { p->width(v); })
        .def_property(
            "height", [](const PatchRef& p) { return p->height(); },
            [](const PatchRef& p, std::uint8_t v) { p->height(v); })
        .def_property(
            "contents", [](const PatchRef& p) { return p->contents(); },
            [](const PatchRef& p, std::int32_t v) { p->contents(v); })
        .def_property(
            "flags", [](const PatchRef& p) { return p->flags(); },
            [](const PatchRef& p, std::int32_t v) { p->flags(v); })
        .def_property(
            "Value", [](const PatchRef& p) { return p->Value(); },
            [](const PatchRef& p, std::int32_t v) { p->Value(v); })
        .def_property(
            "faces", [](const PatchRef& p) { return p->faces(); },
            [](const PatchRef& p, std::vector<face_t> faces) { p->faces(std::move(faces)); },
            "The control matrix, one face_t per row.")
        .def("__repr__", [](const PatchRef& p) {
            // A patch 3 wide and 5 high shows as <velkor.PatchDef2 3x5>.
            return "<velkor.PatchDef2 " + std::to_string(p->width()) + "x" + std::to_string(p->height()) + ">";
        });

    using BrushDefRef = Held<BrushDef>;
    // As with Brush, faces and TextureMatrices read and set whole vectors; changes made to the
    // returned lists don't reach the item.
    py::class_<BrushDef, BrushItem, std::shared_ptr<BrushDef>>(m, "BrushDef",
                                                               "A brush in the brush-primitives form.")
        .def_property(
            "faces", [](const BrushDefRef& b) { return b->faces(); },
            [](const BrushDefRef& b, std::vector<face_t> faces) { b->faces(std::move(faces)); })
        .def_property(
            "TextureMatrices", [](const BrushDefRef& b) { return b->TextureMatrices(); },
            [](const BrushDefRef& b, std::vector<texmat_t> matrices) { b->TextureMatrices(std::move(matrices)); })
        .def("__repr__", [](const BrushDefRef& b) {
            return "<velkor.BrushDef of " + std::to_string(b->facesRef().size()) + " faces>";
        });

    using BrushesRef = Held<Brushes>;
    py::class_<Brushes, std::shared_ptr<Brushes>> brushes(m, "Brushes",
                                                          "The brush items of an entity, in file order.");
    // SequenceProtocol's integer and slice forms of [] are tried first. The str form below raises
    // KeyError with the key's repr instead of pybind11's TypeError, so [] looks up brush items by
    // position only.
    SequenceProtocol(brushes, "Brushes");
    // The optional Key argument is not passed on. Each new item comes back through Pass with this
    // collection's owner.
    brushes
        .def(
            "AddBrush", [](const BrushesRef& b, py::object) { return b.Pass(b->AddBrush()); },
            py::arg("Key") = py::none(), "Appends a new brush; Key is accepted and ignored.")
        .def(
            "AddPatchDef2", [](const BrushesRef& b, py::object) { return b.Pass(b->AddPatchDef2()); },
            py::arg("Key") = py::none())
        .def(
            "AddBrushDef", [](const BrushesRef& b, py::object) { return b.Pass(b->AddBrushDef()); },
            py::arg("Key") = py::none())
        .def(
            "AddSilent",
            [](const BrushesRef& b, py::handle object) {
                // Any other kind of object is ignored, as the library ignores it.
                if (!py::isinstance<BrushItem>(object)) return;
                // Casting to Held<BrushItem> works for Brush, PatchDef2 and BrushDef alike through
                // their registered base, and loading it runs the busy check on the item's group.
                const auto item = object.cast<Held<BrushItem>>();
                // As for Keys, the join comes before AddSilent, so a refused join leaves the
                // collection unchanged.
                JoinOwners(b, item, "AddSilent");
                b->AddSilent(item.object);
            },
            py::arg("obj"), "Appends a brush item itself; an object of any other kind is ignored.")
        .def(
            "Item", [](const BrushesRef& b, std::int32_t position) { return b.Pass(b->Item(position)); },
            py::arg("vntIndexKey"), "The item at position, from 1.")
        .def(
            "Item", [](const BrushesRef& b, py::handle key) { return b.Pass(b->Item(FromText(key))); },
            py::arg("vntIndexKey"))
        .def("__getitem__",
             [](const BrushesRef&, py::str key) -> py::object { throw py::key_error(std::string(py::repr(key))); })
        .def("__contains__", [](const BrushesRef& b, py::handle object) { return HoldsObject(b, object); });

    using EntityRef = Held<Entity>;
    // Brushes and Keys hand out what the entity returns through Pass, tagged with the entity's
    // owner, so checks on them and on their elements go to the entity's group.
    py::class_<Entity, std::shared_ptr<Entity>>(m, "Entity",
                                                "One entity of a map: its keys and its brush items.")
        .def_property_readonly("Brushes", [](const EntityRef& e) { return e.Pass(e->Brushes()); })
        .def_property_readonly("Keys", [](const EntityRef& e) { return e.Pass(e->Keys()); })
        .def_property(
            "Classname", [](const EntityRef& e) { return ToText(e->Classname()); },
            [](const EntityRef& e, py::handle v) { e->Classname(FromText(v)); },
            "The \"classname\" value, or \"\"; setting changes an existing \"classname\" only.")
        .def(
            "FindKey", [](const EntityRef& e, py::handle name) { return e.Pass(e->FindKey(FromText(name))); },
            py::arg("name"), "The key of that name in any letter case, or None.")
        .def("__repr__", [](py::handle self) {
            // The repr goes through the Classname attribute, so its getter's busy check and text
            // conversion apply.
            return "<velkor.Entity " + py::repr(self.attr("Classname")).cast<std::string>() + ">";
        });

    using EntitiesRef = Held<Entities>;
    py::class_<Entities, std::shared_ptr<Entities>> entities(m, "Entities",
                                                             "The entities of a map, in file order.");
    // As with Brushes, a str given to [] raises KeyError; Item is the way to look an entity up by
    // key.
    SequenceProtocol(entities, "Entities");
    entities
        .def(
            "Add", [](const EntitiesRef& e) { return e.Pass(e->Add()); },
            "Appends a new empty entity and returns it.")
        .def(
            "AddSilent",
            [](const EntitiesRef& e, const EntityRef& entity) {
                // The join comes before the add, so a refused add changes nothing. From then on
                // the entity's group and this map's group are one, and an operation on either
                // holds both.
                JoinOwners(e, entity, "AddSilent");
                e->AddSilent(entity.object);
            },
            py::arg("objEntity"), "Appends the entity itself (shared, not copied).")
        .def(
            "Item", [](const EntitiesRef& e, std::int32_t position) { return e.Pass(e->Item(position)); },
            py::arg("vntIndexKey"), "The entity at position, from 1.")
        .def(
            "Item", [](const EntitiesRef& e, py::handle key) { return e.Pass(e->Item(FromText(key))); },
            py::arg("vntIndexKey"))
        .def("__getitem__",
             [](const EntitiesRef&, py::str key) -> py::object { throw py::key_error(std::string(py::repr(key))); })
        .def("__contains__", [](const EntitiesRef& e, py::handle object) { return HoldsObject(e, object); });
}

}  // namespace velkor::python
