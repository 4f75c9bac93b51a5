// Shared helpers of the Python module: text conversion, record binding, and the areas' registration
// functions.
#pragma once
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velkor {
class MapFile;
}

namespace velkor::python {

namespace py = pybind11;

// Map text is 8-bit and carried unchanged: UTF-8 reads as itself, any other byte survives as a lone surrogate
// ("surrogateescape"), so a value read from a map and written back gives the same bytes.
py::str ToText(std::string_view text);
// A str (encoded back the same way) or bytes taken as they are.
std::string FromText(py::handle value);

// An argument taken as map text (str or bytes, as FromText takes it) or as a path (also os.PathLike); named so
// in signatures.
struct Text {
    std::string value;
};
struct Path {
    std::string value;
};

// A string member of a record as a text property.
template <class Class, class Record>
void TextField(Class& cls, const char* name, std::string Record::*member) {
    cls.def_property(
        name, [member](const Record& r) { return ToText(r.*member); },
        [member](Record& r, const Text& value) { r.*member = value.value; });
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

// The library's "Subscript out of range" (9) as the package raises it, an IndexError too.
[[noreturn]] void RaiseIndexError();
// The library's "Invalid procedure call or argument" (5) for a name a collection does not hold, a KeyError too.
[[noreturn]] void RaiseKeyError();

// The enumerations as enum.IntEnum classes, made at import from the library's values.
py::object EnumValue(const char* enumName, long value);

void BindErrors(py::module_& m);
void BindEnums(py::module_& m);
void BindRecords(py::module_& m);
void BindVector(py::module_& m);
void BindKeys(py::module_& m);
void BindBrushes(py::module_& m);
void BindEntities(py::module_& m);
void BindGeometry(py::module_& m);
void BindMapFile(py::module_& m);
void BindTools(py::module_& m);
void BindMerge(py::module_& m);
void BindArrays(py::module_& m);
void BindLimitEnum(py::handle findings);
// MapFile.FaceArrays(polygons): the map's faces as arrays.
py::object MapFaceArrays(const std::shared_ptr<MapFile>& map, bool polygons);
// Gives every function of the module a text signature that inspect.signature reads; last of all.
void GiveTextSignatures(py::handle module);

}  // namespace velkor::python

namespace pybind11::detail {
template <>
struct type_caster<velkor::python::Text> {
    PYBIND11_TYPE_CASTER(velkor::python::Text, const_name("str | bytes"));
    bool load(handle src, bool) {
        if (!PyUnicode_Check(src.ptr()) && !PyBytes_Check(src.ptr())) return false;
        value.value = velkor::python::FromText(src);
        return true;
    }
};
template <>
struct type_caster<velkor::python::Path> {
    PYBIND11_TYPE_CASTER(velkor::python::Path, const_name("str | bytes | os.PathLike[str]"));
    bool load(handle src, bool) {
        PyObject* path = PyOS_FSPath(src.ptr());
        if (!path) {
            PyErr_Clear();
            return false;
        }
        value.value = velkor::python::FromText(reinterpret_steal<object>(path));
        return true;
    }
};
}  // namespace pybind11::detail
