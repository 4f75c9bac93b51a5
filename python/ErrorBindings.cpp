// velkor.Error: the library's one error type as Python exceptions, shown as the command line shows it. Some
// faults are also the builtin exception a Python caller looks for: an operating-system error is an OSError,
// a position out of range an IndexError, a name a collection does not hold a KeyError; all stay velkor.Error.
#include <cstring>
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
    marks an operating-system error (SystemCallError), whose number is the system's (errno)."""

    def __init__(self, number, source, description, *extra):
        Exception.__init__(self, number, source, description, *extra)
        self.number = number
        self.source = source
        self.description = description

    def __str__(self):
        return f"error {self.number} ({self.source}): {self.description}"


class SystemCallError(Error, OSError):
    """An operating-system error: also an OSError, with errno, strerror and filename (None when the
    failure names no file)."""

    def __init__(self, number, source, description, filename=None):
        Error.__init__(self, number, source, description, filename)
        self.errno = number
        self.strerror = description if filename is None else description[: -len(filename) - 2]
        self.filename = filename

    __str__ = Error.__str__

    def __reduce__(self):
        return _system_error, self.args


def _system_error_classes():
    # One class per errno that Python has its own OSError subclass for, so that "except FileNotFoundError"
    # works too; each is still shown as velkor.SystemCallError.
    import builtins
    classes = {}
    for name in ("FileNotFoundError", "FileExistsError", "PermissionError", "IsADirectoryError",
                 "NotADirectoryError", "InterruptedError", "BlockingIOError", "TimeoutError"):
        builtin = getattr(builtins, name)
        probe = OSError(0, "")
        for number in range(1, 200):
            probe = OSError(number, "")
            if type(probe) is builtin:
                classes[number] = type("SystemCallError", (SystemCallError, builtin),
                                       {"__module__": "velkor", "__qualname__": "SystemCallError"})
    return classes


_system_errors = _system_error_classes()


def _system_error(number, source, description, filename=None):
    return _system_errors.get(number, SystemCallError)(number, source, description, filename)


class ItemIndexError(Error, IndexError):
    """A position outside a collection (error 9, "Subscript out of range"); also an IndexError."""

    __str__ = Error.__str__


class KeyNotFoundError(Error, KeyError):
    """A name that a collection does not hold (error 5); also a KeyError."""

    __str__ = Error.__str__


class MissingTextureSizes(Error):
    """A merge needed image sizes that the TextureSizes lookup did not give; textures names them."""

    def __init__(self, number, source, description, textures=()):
        Error.__init__(self, number, source, description, list(textures))
        self.textures = list(textures)
)";

// Kept for the translator, which runs after the module's init; never released (the interpreter may be gone).
PyObject* errorClass = nullptr;
PyObject* systemClass = nullptr;
PyObject* systemClasses = nullptr;  // by errno
PyObject* indexClass = nullptr;
PyObject* keyClass = nullptr;
PyObject* missingSizesClass = nullptr;

void Raise(PyObject* cls, const Error& e, py::object extra = {}) {
    py::object instance =
        extra ? py::handle(cls)(e.Number(), ToText(e.Source()), ToText(e.Description()), extra)
              : py::handle(cls)(e.Number(), ToText(e.Source()), ToText(e.Description()));
    PyErr_SetObject(cls, instance.ptr());
}

// The file a system error names: its text is the system's own, then ": " and the name, when there is one.
py::object FileNamed(const Error& e) {
    const std::string prefix = std::string(std::strerror(e.Number())) + ": ";
    const std::string& text = e.Description();
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return py::none();
    return ToText(std::string_view(text).substr(prefix.size()));
}

PyObject* Keep(const py::dict& scope, const char* name, py::module_& m) {
    m.attr(name) = scope[name];
    return py::object(scope[name]).inc_ref().ptr();
}

// Thrown by the bindings where a name lookup fails; the library's own error, told apart by its type.
class NameNotFound : public Error {
  public:
    NameNotFound() : Error(velkor::ToError(velkor::ErrorCode::InvalidArgument)) {}
};

}  // namespace

void RaiseIndexError() { velkor::Raise(velkor::ErrorCode::IndexOutOfRange); }

void RaiseKeyError() { throw NameNotFound(); }

void BindErrors(py::module_& m) {
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__name__"] = "velkor";
    py::exec(kErrorClasses, scope);
    errorClass = Keep(scope, "Error", m);
    systemClass = Keep(scope, "SystemCallError", m);
    systemClasses = py::object(scope["_system_errors"]).inc_ref().ptr();
    m.attr("_system_error") = scope["_system_error"];  // what a pickled SystemCallError is made again by
    indexClass = Keep(scope, "ItemIndexError", m);
    keyClass = Keep(scope, "KeyNotFoundError", m);
    missingSizesClass = Keep(scope, "MissingTextureSizes", m);

    py::register_exception_translator([](std::exception_ptr p) {
        if (!p) return;
        try {
            std::rethrow_exception(p);
        } catch (const MissingTextureSizes& e) {
            py::list textures;
            for (const auto& t : e.Textures()) textures.append(ToText(t));
            Raise(missingSizesClass, e, textures);
        } catch (const NameNotFound& e) {
            Raise(keyClass, e);
        } catch (const Error& e) {
            if (IsSystemError(e)) {
                PyObject* cls = PyDict_GetItem(systemClasses, py::int_(e.Number()).ptr());
                Raise(cls ? cls : systemClass, e, FileNamed(e));
            }
            else if (e.Number() == velkor::ToError(velkor::ErrorCode::IndexOutOfRange).Number())
                Raise(indexClass, e);
            else
                Raise(errorClass, e);
        }
    });
}

}  // namespace velkor::python
