// Key and Keys. Keys is a mutable mapping of names to values (collections.abc.MutableMapping, its mixin
// methods added in the package's __init__): names in file order, found in any letter case, added in lower
// case. Positions still give the Key objects ([i] from 0, Item from 1).
#include <cstdint>
#include <memory>
#include <string>

#include "Bindings.h"
#include "Collections.h"
#include "Ownership.h"
#include "velkor/model/Keys.h"

namespace velkor::python {

namespace {

using KeyRef = Held<Key>;
using KeysRef = Held<Keys>;

// Python iterator over the key names in file order; next is the 1-based position of the name to
// hand out, so a new iterator starts at 1 and is spent once next exceeds Count.
struct NameIterator {
    KeysRef keys;
    std::int32_t next = 1;
};

// Lookup for the mapping protocol: Item(name) finds the key in any letter case and gives an empty
// pointer when there is none, which becomes a raised KeyError here instead of the None that
// Keys.Item gives Python.
std::shared_ptr<Key> Named(const KeysRef& k, const std::string& name) {
    auto found = k->Item(name);
    if (!found) RaiseKeyError();
    return found;
}

// Exists is asked first, so a missing name raises through RaiseKeyError before Remove is ever
// called; Keys.Remove and del keys[name] both come through here.
void RemoveNamed(const KeysRef& k, const std::string& name) {
    if (!k->Exists(name)) RaiseKeyError();
    k->Remove(name);
}

void BindKey(py::module_& m) {
    py::class_<Key, std::shared_ptr<Key>>(m, "Key", "One key/value pair of an entity.")
        .def_property(
            "Name", [](const KeyRef& k) { return ToText(k->Name()); },
            [](const KeyRef& k, const Text& v) { k->Name(v.value); },
            "The key's name; setting it does not change the name its Keys collection finds it by. A double "
            "quote, a NUL or a line break is refused (velkor.Error 1013).")
        .def_property(
            "Value", [](const KeyRef& k) { return ToText(k->Value()); },
            [](const KeyRef& k, const Text& v) { k->Value(v.value); },
            "The key's value; a double quote, a NUL or a line break is refused (velkor.Error 1013).")
        .def("__repr__", [](py::handle self) {
            // Built from Python's repr of the Name and Value attributes, so both appear as quoted
            // Python strings.
            return "<velkor.Key " + py::repr(self.attr("Name")).cast<std::string>() + ": " +
                   py::repr(self.attr("Value")).cast<std::string>() + ">";
        });
}

// The library's own members, as every caller of the library knows them.
void KeysMembers(py::class_<Keys, std::shared_ptr<Keys>>& keys) {
    keys.def(
            "Add",
            [](const KeysRef& k, const Text& name, const Text& value) { return k.Pass(k->Add(name.value, value.value)); },
            py::arg("Name"), py::arg("Value"),
            "Adds a key under its name in lower case; velkor.Error 457 when one of that name is present, "
            "1013 when the name or the value holds a double quote, a NUL or a line break.")
        .def(
            "AddSilent",
            [](const KeysRef& k, const KeyRef& key) {
                // The owners are joined before the key is appended, so if JoinOwners raises, the
                // collection is left as it was.
                JoinOwners(k, key, "AddSilent");
                k->AddSilent(key.object);
            },
            py::arg("objKey"), "Appends the key itself, not found by its name.")
        .def(
            "Exists", [](const KeysRef& k, std::int32_t position) { return k->Exists(position); },
            py::arg("vntIndexKey"))
        .def(
            "Exists", [](const KeysRef& k, const Text& name) { return k->Exists(name.value); },
            py::arg("vntIndexKey"))
        .def(
            "Item",
            [](const KeysRef& k, std::int32_t position) {
                // Positions run from 1 to Count and are checked before Item is asked: with three
                // keys, 0 and 4 are refused and 3 gives the last key. This int overload is
                // registered before the name overload, so a Python int is taken as a position.
                CheckPosition(position, k->Count());
                return k.Pass(k->Item(position));
            },
            py::arg("vntIndexKey"),
            "The key at position (from 1; velkor.ItemIndexError outside) or of that name (None when there is "
            "none).")
        .def(
            "Item", [](const KeysRef& k, const Text& name) { return k.Pass(k->Item(name.value)); },
            py::arg("vntIndexKey"))
        .def(
            "Remove", [](const KeysRef& k, const Text& name) { RemoveNamed(k, name.value); },
            py::arg("vntIndexKey"), "Removes the key of that name; velkor.KeyNotFoundError when there is none.");
}

// The mapping protocol: names to values.
void KeysMapping(py::class_<Keys, std::shared_ptr<Keys>>& keys) {
    py::class_<NameIterator>(keys, "KeysIterator")
        .def("__iter__", [](py::handle self) { return self; })
        .def("__next__", [](NameIterator& it) {
            // Checked on every step, not only in __iter__, because the iterator lives on between
            // calls while the collection's owner may meanwhile be taken by another operation.
            CheckObjectFree(it.keys.owner(), "Keys");
            // Count is read again on each step, so keys added during the loop are still yielded
            // and removals end it sooner.
            if (it.next > it.keys->Count()) throw py::stop_iteration();
            // Hands out the name as the key stores it and moves next on; with next at 2 it yields
            // the second key's name and leaves next at 3.
            return ToText(it.keys->Item(it.next++)->Name());
        })
        .def("__repr__", [](const NameIterator& it) { return "<velkor.KeysIterator at " + std::to_string(it.next - 1) + ">"; });
    // Iterating yields names, as a mapping does. The mapping methods take py::str names, and
    // __contains__ hands any object that is not a str to HoldsObject instead of a name lookup.
    keys.def("__iter__", [](const KeysRef& k) { return NameIterator{k, 1}; })
        .def("__getitem__", [](const KeysRef& k, const py::str& name) { return ToText(Named(k, FromText(name))->Value()); })
        .def("__setitem__",
             [](const KeysRef& k, const py::str& name, const Text& value) {
                 // An existing key, found in any letter case, keeps its name and only gets the new
                 // value; otherwise Add stores the name in lower case. keys["Target"] = "t1" with
                 // no such key adds "target", while with "TARGET" present it updates that key.
                 const std::string text = FromText(name);
                 if (auto found = k->Item(text))
                     found->Value(value.value);
                 else
                     k->Add(text, value.value);
             })
        .def("__delitem__", [](const KeysRef& k, const py::str& name) { RemoveNamed(k, FromText(name)); })
        .def("__contains__", [](const KeysRef& k, const py::str& name) { return k->Exists(FromText(name)); })
        .def("__contains__", [](const KeysRef& k, py::handle object) { return HoldsObject(k, object); });
}

}  // namespace

void BindKeys(py::module_& m) {
    // Key is bound first, so it is a known Python type when the Keys members that return it are
    // defined.
    BindKey(m);
    py::class_<Keys, std::shared_ptr<Keys>> keys(
        m, "Keys",
        "The keys of one entity, in file order: a mapping of names (in any letter case) to values, whose "
        "positions give the Key objects (Item from 1, [i] from 0).");
    // Registered before the members and the mapping methods, so where both define a method of the
    // same name, pybind11 tries the sequence protocol's overloads first; this keeps an int index
    // positional next to the name lookups.
    SequenceProtocol(keys, "Keys");
    KeysMembers(keys);
    KeysMapping(keys);
}

}  // namespace velkor::python
