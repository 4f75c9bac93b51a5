// Text signatures for inspect.signature: CPython reads a builtin's signature from the head of its docstring,
// "name(self, /, a, b=1)\n--\n\n". pybind11 writes its own annotated signature line there instead, which
// help() shows but inspect cannot read; this puts the readable form in front of it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bindings.h"

namespace velkor::python {

namespace {

namespace detail = py::detail;

detail::function_record* RecordOf(py::handle function) {
    const py::handle f = detail::get_function(function);
    if (!f || !PyCFunction_Check(f.ptr())) return nullptr;
    const py::handle self = PyCFunction_GET_SELF(f.ptr());
    if (!self || !py::isinstance<py::capsule>(self)) return nullptr;
    const auto capsule = py::reinterpret_borrow<py::capsule>(self);
    if (!detail::is_function_record_capsule(capsule)) return nullptr;
    return capsule.get_pointer<detail::function_record>();
}

// A default as the signature can hold it: a literal, as ast.literal_eval reads it; empty otherwise.
std::string LiteralDefault(py::handle value) {
    const std::string text = py::repr(value);
    try {
        py::module_::import("ast").attr("literal_eval")(text);
        return text;
    } catch (const py::error_already_set&) {
        return {};
    }
}

// The parameters of one overload, or empty when one of its defaults cannot be written.
std::string Parameters(const detail::function_record& rec) {
    std::string text;
    for (std::size_t i = 0; i < rec.nargs; ++i) {
        const bool self = rec.is_method && i == 0;
        std::string name = i < rec.args.size() && rec.args[i].name ? rec.args[i].name
                           : self ? "self" : "arg" + std::to_string(i - (rec.is_method ? 1 : 0));
        if (rec.has_args && i + 1 + rec.has_kwargs == rec.nargs) name = "*" + name;
        if (rec.has_kwargs && i + 1 == rec.nargs) name = "**" + name;
        if (i < rec.args.size() && rec.args[i].value) {
            const std::string value = LiteralDefault(rec.args[i].value);
            if (value.empty()) return {};
            name += "=" + value;
        }
        if (!text.empty()) text += ", ";
        text += name;
        if (self) text += ", /";
    }
    return text;
}

void GiveTextSignature(py::handle function) {
    detail::function_record* rec = RecordOf(function);
    if (!rec || !rec->def || !rec->def->ml_doc) return;
    std::string parameters = rec->next ? std::string() : Parameters(*rec);
    if (parameters.empty() && (rec->next || rec->nargs > 0))
        parameters = rec->is_method ? "self, /, *args, **kwargs" : "*args, **kwargs";
    const std::string doc = std::string(rec->name) + "(" + parameters + ")\n--\n\n" + rec->def->ml_doc;
    std::free(const_cast<char*>(rec->def->ml_doc));
    rec->def->ml_doc = strdup(doc.c_str());
}

void GiveAll(py::handle scope) {
    for (const auto& [name, value] : py::dict(scope.attr("__dict__"))) {
        if (PyType_Check(value.ptr())) {
            if (py::hasattr(value, "__module__") &&
                py::str(value.attr("__module__")).cast<std::string>().rfind("velkor", 0) == 0 &&
                !PyObject_IsSubclass(value.ptr(), PyExc_BaseException) && py::hasattr(value, "__dict__"))
                GiveAll(value);
        } else if (PyModule_Check(value.ptr())) {
            if (py::str(value.attr("__name__")).cast<std::string>().rfind("velkor", 0) == 0) GiveAll(value);
        } else {
            GiveTextSignature(value);
        }
    }
}

}  // namespace

void GiveTextSignatures(py::handle module) { GiveAll(module); }

}  // namespace velkor::python
