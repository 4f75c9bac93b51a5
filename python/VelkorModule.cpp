// The compiled part of the Python package `velkor`: the library's object model under its own names.
#include <pybind11/pybind11.h>

#include <string>

#include "Bindings.h"
#include "velkor/Version.h"

namespace velkor::python {

py::str ToText(std::string_view text) {
    PyObject* str =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
    if (!str) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(str);
}

std::string FromText(py::handle value) {
    if (PyBytes_Check(value.ptr()))
        return std::string(PyBytes_AS_STRING(value.ptr()),
                           static_cast<std::size_t>(PyBytes_GET_SIZE(value.ptr())));
    if (!PyUnicode_Check(value.ptr()))
        throw py::type_error("expected str or bytes, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    const auto bytes =
        py::reinterpret_steal<py::bytes>(PyUnicode_AsEncodedString(value.ptr(), "utf-8", "surrogateescape"));
    if (!bytes) throw py::error_already_set();
    return std::string(bytes);
}

}  // namespace velkor::python

PYBIND11_MODULE(_velkor, m) {
    using namespace velkor::python;
    m.doc() = "Quake III Arena .map files: load, save, mirror, rotate, team-convert and merge them.";
    m.attr("__version__") = std::to_string(velkor::version::Major) + "." +
                            std::to_string(velkor::version::Minor) + "." +
                            std::to_string(velkor::version::Revision);
    // Bound under the package's name, so that classes and signatures say velkor.MapFile, not
    // velkor._velkor.MapFile; the module takes its own name back at the end.
    m.attr("__name__") = "velkor";
    BindErrors(m);
    BindEnums(m);
    BindRecords(m);
    BindKeys(m);
    BindBrushes(m);
    BindEntities(m);
    BindGeometry(m);
    BindArrays(m);
    BindMapFile(m);
    BindTools(m);
    BindMerge(m);
    GiveTextSignatures(m);
    m.attr("__name__") = "velkor._velkor";
}
