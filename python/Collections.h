// What the three collections (Entities, Keys, Brushes) share in Python: positions from 0 or from the end,
// slices, membership of an object, and the members every collection has.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Bindings.h"
#include "Ownership.h"

namespace velkor::python {

// Walks a collection by position, so that changing it while walking raises nothing worse than a skip.
template <class Collection>
struct PositionIterator {
    Held<Collection> collection;
    std::int32_t next = 1;
};

// A Python index (from 0, negative from the end) as the library's position (from 1); ItemIndexError outside.
inline std::int32_t PositionOf(std::int64_t index, std::int32_t count) {
    if (index < 0) index += count;
    if (index < 0 || index >= count) RaiseIndexError();
    return static_cast<std::int32_t>(index + 1);
}

// A library position (from 1), checked as every collection's Item checks it.
inline void CheckPosition(std::int32_t position, std::int32_t count) {
    if (position < 1 || position > count) RaiseIndexError();
}

template <class Collection>
py::object ElementAt(const Held<Collection>& c, std::int32_t position) {
    return py::cast(c.Pass(c->Item(position)));
}

template <class Collection>
py::list Slice(const Held<Collection>& c, const py::slice& slice) {
    std::size_t start = 0, stop = 0, step = 0, length = 0;
    if (!slice.compute(static_cast<std::size_t>(c->Count()), &start, &stop, &step, &length))
        throw py::error_already_set();
    py::list items;
    for (std::size_t i = 0; i < length; ++i, start += step)
        items.append(ElementAt(c, static_cast<std::int32_t>(start + 1)));
    return items;
}

template <class Collection>
bool HoldsObject(const Held<Collection>& c, py::handle object) {
    for (const auto& element : *c)
        if (py::cast(c.Pass(element)).is(object)) return true;
    return false;
}

// An element added to a collection belongs to the collection's map from then on: their groups become one.
template <class Collection, class T>
void JoinOwners(const Held<Collection>& c, const Held<T>& element, const char* routine) {
    Owner* to = c.owner();
    Owner* from = element.owner();
    if (to && from) to->Join(*from, routine);
}

// Count, Clear, Remove by position, len(), [i], [a:b], del [i] and the repr. Iteration over the elements
// (Entities, Brushes) is added by ElementIteration; Keys iterates over names, as a mapping does.
template <class Collection>
void SequenceProtocol(py::class_<Collection, std::shared_ptr<Collection>>& cls, const char* name) {
    using Self = Held<Collection>;
    cls.def_property_readonly(
           "Count", [](const Self& c) { return c->Count(); }, "The number of elements.")
        .def(
            "Clear", [](const Self& c) { c->Clear(); },
            "Drops every element (the elements live on while held elsewhere).")
        .def(
            "Remove",
            [](const Self& c, std::int32_t position) {
                CheckPosition(position, c->Count());
                c->Remove(position);
            },
            py::arg("position"), "Removes the element at position (from 1); velkor.ItemIndexError outside.")
        .def("__len__", [](const Self& c) { return c->Count(); })
        .def("__getitem__",
             [](const Self& c, std::int64_t index) { return ElementAt(c, PositionOf(index, c->Count())); })
        .def("__getitem__", &Slice<Collection>)
        .def("__delitem__",
             [](const Self& c, std::int64_t index) { c->Remove(PositionOf(index, c->Count())); })
        .def("__bool__", [](const Self&) { return true; })
        .def("__repr__", [name](const Self& c) {
            return "<velkor." + std::string(name) + " of " + std::to_string(c->Count()) + ">";
        });
}

template <class Collection>
void ElementIteration(py::class_<Collection, std::shared_ptr<Collection>>& cls, const char* name) {
    using Iterator = PositionIterator<Collection>;
    const std::string iteratorName = std::string(name) + "Iterator";
    py::class_<Iterator>(cls, iteratorName.c_str())
        .def("__iter__", [](py::handle self) { return self; })
        .def("__next__", [](Iterator& it) {
            CheckObjectFree(it.collection.owner(), ClassName<Collection>::value);
            if (it.next > it.collection->Count()) throw py::stop_iteration();
            return ElementAt(it.collection, it.next++);
        })
        .def("__repr__", [iteratorName](const Iterator& it) {
            return "<velkor." + iteratorName + " at " + std::to_string(it.next - 1) + ">";
        });
    cls.def("__iter__", [](const Held<Collection>& c) { return Iterator{c, 1}; })
        .def("__contains__", [](const Held<Collection>& c, py::handle object) { return HoldsObject(c, object); });
}

}  // namespace velkor::python
