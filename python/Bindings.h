// Shared helpers of the Python module: text conversion, record binding, and the areas' registration
// functions.
#pragma once
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace velkor::python {

namespace py = pybind11;

// Map text is 8-bit and carried unchanged: UTF-8 reads as itself, any other byte survives as a lone surrogate
// ("surrogateescape"), so a value read from a map and written back gives the same bytes.
py::str ToText(std::string_view text);
// A str (encoded back the same way) or bytes taken as they are.
std::string FromText(py::handle value);

// A string member of a record as a text property.
template <class Class, class Record>
void TextField(Class& cls, const char* name, std::string Record::*member) {
    cls.def_property(
        name, [member](const Record& r) { return ToText(r.*member); },
        [member](Record& r, py::handle value) { r.*member = FromText(value); });
}

// Records compare by value and show their fields.
template <class Class>
void ValueProtocol(Class& cls, const char* name, std::initializer_list<const char*> fields) {
    using Record = typename Class::type;
    std::vector<const char*> names(fields);
    cls.def(
        "__eq__", [](const Record& a, const Record& b) { return a == b; }, py::is_operator());
    cls.def("__eq__", [](const Record&, py::handle) { return false; });
    cls.def("__repr__", [name, names](py::handle self) {
        std::string text = std::string(name) + "(";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i) text += ", ";
            text += names[i];
            text += "=";
            text += py::repr(self.attr(names[i])).cast<std::string>();
        }
        return text + ")";
    });
    cls.def("__copy__", [](const Record& r) { return Record(r); });
    cls.def("__deepcopy__", [](const Record& r, py::handle) { return Record(r); });
}

// The enumerations as enum.IntEnum classes, made at import from the library's values.
py::object EnumValue(const char* enumName, long value);

void BindErrors(py::module_& m);
void BindEnums(py::module_& m);
void BindRecords(py::module_& m);
void BindModel(py::module_& m);
void BindDocument(py::module_& m);
void BindMerge(py::module_& m);
void BindLimitEnum(py::handle findings);

}  // namespace velkor::python
