#include "Callbacks.h"

namespace velkor::python {

PythonCallback::PythonCallback(py::object callable, std::string event)
    : callable_(std::move(callable)), event_(std::move(event)) {}

PythonCallback::~PythonCallback() {
    // The owner may go at interpreter exit, when no GIL can be taken any more: the reference is then left.
    if (!Py_IsInitialized()) {
        callable_.release();
        return;
    }
    py::gil_scoped_acquire gil;
    callable_ = py::object();
}

void PythonCallback::Warn(py::error_already_set& e) const {
    std::string what = py::str(e.type().attr("__name__"));
    const std::string text = py::str(e.value());
    if (!text.empty()) what += ": " + text;
    Warn(what);
}

void PythonCallback::Warn(const std::string& what) const {
    const std::string message = "velkor: the " + event_ + " callback raised " + what + "; ignored";
    // With warnings turned into errors the warning itself fails; it has nowhere to go either.
    if (PyErr_WarnEx(PyExc_RuntimeWarning, message.c_str(), 1) != 0) PyErr_Clear();
}

}  // namespace velkor::python
