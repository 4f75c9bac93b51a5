// Python callables behind the library's events. The long operations run without the GIL; an event takes it
// only for the call. What a callable raises cannot cross the library, which ignores its clients' handler
// failures: it is kept by the operation run from Python (Ownership.h), which stops and raises it again once
// the library has returned. Outside such an operation it becomes a RuntimeWarning naming the event.
#pragma once
#include <pybind11/pybind11.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ownership.h"

namespace velkor::python {

namespace py = pybind11;

class PythonCallback {
  public:
    PythonCallback(py::object callable, std::string event);
    ~PythonCallback();
    PythonCallback(const PythonCallback&) = delete;
    PythonCallback& operator=(const PythonCallback&) = delete;

    struct Outcome {
        py::object result;  // None when the callable raised
        // The callable raised, and the running operation keeps the exception: it is asked to stop.
        bool interrupted = false;
        // The abort rule of every event: the callable returned True itself (not merely a true value), or an
        // interrupt arrived.
        bool Abort() const noexcept { return interrupted || result.ptr() == Py_True; }
    };

    // With the GIL held.
    template <class... Args>
    Outcome Call(Args&&... args) const {
        try {
            return {callable_(std::forward<Args>(args)...), false};
        } catch (py::error_already_set& e) {
            if (Operation* op = Operation::Current()) {
                op->KeepRaised();
                return {py::none(), true};
            }
            const bool interrupted = !e.matches(PyExc_Exception);
            Warn(e);
            return {py::none(), interrupted};
        } catch (const std::exception& e) {
            Warn(e.what());
            return {py::none(), false};
        }
    }

    const py::object& Callable() const noexcept { return callable_; }
    const std::string& Event() const noexcept { return event_; }

  private:
    void Warn(py::error_already_set& e) const;
    void Warn(const std::string& what) const;

    py::object callable_;
    std::string event_;
};

// Runs an event: the Ctrl-C check of an operation on the main thread, then the callable if one is set
// (call(callback) gives whether it asks to stop). True when the operation is to stop. Without a callable and
// with no check due it does not take the GIL.
template <class Call>
bool RaiseEvent(const std::shared_ptr<PythonCallback>& callback, Call&& call) {
    Operation* op = Operation::Current();
    if (!callback && !(op && op->SignalsDue())) return false;
    py::gil_scoped_acquire gil;
    if (op && (op->SignalsDue() ? op->CheckSignals() : op->Raised())) return true;
    if (!callback) return false;
    const auto keep = callback;  // the callable may replace this event while it runs
    return call(*keep);
}

// The rule every abortable event's documentation ends with.
inline constexpr const char* kAbortRule =
    " Returning True (the object itself) aborts the operation at that check point: it then raises"
    " velkor.Error -2147220501 \"Aborted action...\". Any other return value, None included, lets it go on."
    " An exception raised by the callable (KeyboardInterrupt and SystemExit included) aborts the operation"
    " and is raised again when the call returns.";

// The callable behind an event functor, for the garbage collector; null when there is none.
template <class Event, class Function>
PyObject* CallableOf(const Function& function) noexcept {
    const Event* event = function.template target<Event>();
    return event && event->callback ? event->callback->Callable().ptr() : nullptr;
}

// A std::function event of the library served by a Python callable; Event is the functor for its signature.
// Reading gives the callable back (None when none is set); setting None clears the event, or, with
// keepEvent, leaves an Event without a callable there (one that only looks for Ctrl-C). busy, when given,
// says whether an operation runs that may call the event right now: it is then not changed.
template <class Event, class Class, class Owner, class Function>
void CallbackProperty(Class& cls, const char* name, Function Owner::*member, const char* doc,
                      bool (*busy)(const Owner&) = nullptr, bool keepEvent = false) {
    cls.def_property(
        name,
        [member](Owner& owner) -> py::object {
            const Event* event = (owner.*member).template target<Event>();
            return event && event->callback ? event->callback->Callable() : py::none();
        },
        [member, name, busy, keepEvent](Owner& owner, py::object callable) {
            if (busy && busy(owner))
                throw py::value_error(std::string(name) + " cannot change while an operation runs");
            if (callable.is_none()) {
                if (keepEvent)
                    owner.*member = Event{};
                else
                    owner.*member = nullptr;
                return;
            }
            if (!PyCallable_Check(callable.ptr()))
                throw py::type_error(std::string(name) + " takes a callable or None");
            owner.*member = Event{std::make_shared<PythonCallback>(std::move(callable), name)};
        },
        doc);
}

// The C++ object of a Python instance, or null while it has none.
template <class T>
T* Instance(PyObject* self) noexcept {
    // Read straight from the instance: the collector may ask in the middle of the instance's making, and must
    // not have it allocate or raise. These classes have one C++ type each, so their layout is the simple one.
    auto* instance = reinterpret_cast<py::detail::instance*>(self);
    if (!instance->simple_layout || !instance->simple_holder_constructed) return nullptr;
    return static_cast<T*>(instance->simple_value_holder[0]);
}

// The callables that an object's events hold, shown to the garbage collector, so that a callable that refers
// to its own object (a map, tools, merge options) does not keep both alive. visitAll lists them; clearAll
// drops them.
template <class T>
py::custom_type_setup CollectableCallables(std::vector<PyObject*> (*visitAll)(const T&), void (*clearAll)(T&)) {
    static auto* visitor = visitAll;
    static auto* clearer = clearAll;
    return py::custom_type_setup([](PyHeapTypeObject* heapType) {
        auto* type = &heapType->ht_type;
        type->tp_flags |= Py_TPFLAGS_HAVE_GC;
        // Out of the collector's sight before anything of the instance goes: its destruction may run code.
        type->tp_dealloc = [](PyObject* self) {
            PyObject_GC_UnTrack(self);
            py::detail::pybind11_object_dealloc(self);
        };
        type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) -> int {
            Py_VISIT(Py_TYPE(self));
            if (const T* object = Instance<T>(self))
                for (PyObject* callable : visitor(*object)) Py_VISIT(callable);
            return 0;
        };
        type->tp_clear = [](PyObject* self) -> int {
            if (T* object = Instance<T>(self)) clearer(*object);
            return 0;
        };
    });
}

}  // namespace velkor::python
