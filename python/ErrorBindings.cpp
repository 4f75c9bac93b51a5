// velkor.Error: the library's one error type as one Python exception, shown as the command line shows it.
#include <exception>

#include <pybind11/eval.h>

#include "Bindings.h"
#include "velkor/merge/BrushForms.h"
#include "velkor/model/Error.h"

namespace velkor::python {

namespace {

// Python classes so that they are real exceptions with plain attributes, picklable by their arguments.
constexpr const char* kErrorClasses = R"(
class Error(Exception):
    """An error of the library: number, source and description.

    str() gives "error <number> (<source>): <description>", as duvra-cli prints it. The source "System"
    marks an operating-system error, whose number is the system's (errno)."""

    def __init__(self, number, source, description):
        super().__init__(number, source, description)
        self.number = number
        self.source = source
        self.description = description

    def __str__(self):
        return f"error {self.number} ({self.source}): {self.description}"


class MissingTextureSizes(Error):
    """A merge needed image sizes that the TextureSizes lookup did not give; textures names them."""

    def __init__(self, number, source, description, textures=()):
        super().__init__(number, source, description)
        self.args = (number, source, description, list(textures))
        self.textures = list(textures)
)";

// Kept for the translator, which runs after the module's init; never released (the interpreter may be gone).
PyObject* errorClass = nullptr;
PyObject* missingSizesClass = nullptr;

void Raise(PyObject* cls, const Error& e, py::object extra = {}) {
    py::object instance =
        extra ? py::handle(cls)(e.Number(), ToText(e.Source()), ToText(e.Description()), extra)
              : py::handle(cls)(e.Number(), ToText(e.Source()), ToText(e.Description()));
    PyErr_SetObject(cls, instance.ptr());
}

}  // namespace

void BindErrors(py::module_& m) {
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__name__"] = "velkor";
    py::exec(kErrorClasses, scope);
    m.attr("Error") = scope["Error"];
    m.attr("MissingTextureSizes") = scope["MissingTextureSizes"];
    errorClass = scope["Error"].ptr();
    missingSizesClass = scope["MissingTextureSizes"].ptr();
    Py_INCREF(errorClass);
    Py_INCREF(missingSizesClass);

    py::register_exception_translator([](std::exception_ptr p) {
        if (!p) return;
        try {
            std::rethrow_exception(p);
        } catch (const MissingTextureSizes& e) {
            py::list textures;
            for (const auto& t : e.Textures()) textures.append(ToText(t));
            Raise(missingSizesClass, e, textures);
        } catch (const Error& e) {
            Raise(errorClass, e);
        }
    });
}

}  // namespace velkor::python
