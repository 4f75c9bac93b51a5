// Which map the objects that Python holds belong to, and which maps an operation is running on, so that no
// thread reads or changes what another thread's operation is working on: such a call fails with the library's
// busy error (1002) instead. Maps that share objects (a merge and its sources, a collection or an element added
// to another map) form one group, and an operation on one of them holds the whole group. All of this state is
// read and changed with the GIL held only.
#pragma once
#include <pybind11/pybind11.h>

#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "velkor/control/OperationControl.h"
#include "velkor/io/MapFile.h"
#include "velkor/model/Entities.h"

namespace velkor::python {

namespace py = pybind11;

// What a running operation lets the thread that runs it (that is, its own callbacks) do meanwhile.
enum class OperationKind {
    // A load or save: the library's own rules (Entities refused, the objects of the map free: a load reads
    // into a document of its own, and a save reads by position).
    LoadOrSave,
    // A transform, a team conversion, a merge: it walks the objects, so they stay closed to its callbacks too.
    Walk,
};

class Owner : public std::enable_shared_from_this<Owner> {
public:
    static std::shared_ptr<Owner> Create() { return std::make_shared<Owner>(); }

    Owner& Root() noexcept;
    // One group from now on. Refused with 1002 (source routine) while an operation runs on either group.
    void Join(Owner& other, const char* routine);

    // Of a root: the operation running on the group.
    bool running = false;
    OperationKind kind = OperationKind::LoadOrSave;
    std::thread::id thread;

private:
    std::shared_ptr<Owner> parent_;
};

// The owner a shared pointer was tagged with; null for an untagged one.
Owner* OwnerOf(const std::shared_ptr<const void>& object) noexcept;
template <class T>
Owner* OwnerOf(const std::shared_ptr<T>& object) noexcept {
    return OwnerOf(std::static_pointer_cast<const void>(object));
}
std::shared_ptr<Owner> SharedOwnerOf(const std::shared_ptr<const void>& object) noexcept;

// The same object (same address, so Python finds the same wrapper) under a pointer that carries its owner.
std::shared_ptr<const void> TagObject(std::shared_ptr<const void> object, std::shared_ptr<Owner> owner);
template <class T>
std::shared_ptr<T> Tag(std::shared_ptr<T> object, std::shared_ptr<Owner> owner) {
    if (!object || !owner) return object;
    T* raw = object.get();
    return std::shared_ptr<T>(TagObject(std::move(object), std::move(owner)), raw);
}

// Fails with 1002 (source routine) when an operation runs on the object's group that the calling thread may
// not reach into: any operation of another thread, a walking one of its own.
void CheckObjectFree(const Owner* owner, const char* routine);
// For the members of a map: fails when another thread's operation runs on its group.
void CheckMapFree(const Owner* owner, const char* routine);
// True when another thread's operation runs on the group.
bool HeldByOther(const Owner* owner) noexcept;
// False when CheckObjectFree would refuse.
bool Reachable(const Owner* owner) noexcept;

// One operation run from Python: holds the groups of the maps it works on (refusing with 1002, source routine,
// when one is held already), keeps what its callbacks raised, and checks for Ctrl-C on the main thread. Made
// and destroyed with the GIL held; the innermost one of a thread is Current().
class Operation {
public:
    Operation(const std::vector<Owner*>& owners, OperationKind kind, const char* routine);
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    static Operation* Current() noexcept;

    // With the GIL held, in a callback: keeps the exception being handled (the first one wins); the operation
    // is to stop.
    void KeepRaised();
    bool Raised() const noexcept { return static_cast<bool>(raised_); }
    // With the GIL held: runs the interpreter's signal handlers when this is the main thread and time has come;
    // what they raise (KeyboardInterrupt) is kept as a callback's would be. True when the operation is to stop.
    bool CheckSignals();
    // Without the GIL: whether CheckSignals has anything to do now (main thread, a while since the last).
    bool SignalsDue() const noexcept;

    // After the call: raises again what a callback raised, in place of the operation's own outcome.
    void RaiseKept();

    // What the library's calls inside this operation are handed, so that Ctrl-C stops them with no callback
    // set: its check hook runs the signal handlers (CheckSignals) at their check points and cancels it when
    // they raised. Null off the main thread, where the interpreter runs no signal handlers.
    const std::shared_ptr<OperationControl>& Control() const noexcept { return control_; }

private:
    std::vector<Owner*> roots_;
    Operation* outer_;
    std::exception_ptr raised_;
    bool mainThread_;
    mutable std::chrono::steady_clock::time_point lastSignalCheck_;
    std::shared_ptr<OperationControl> control_;
};

// Hands an operation's control to a library object that takes one (a map, tools) for one call, with the
// GIL held while the operation holds the object, and puts back what was there after.
template <class Object>
class ControlHandedTo {
public:
    ControlHandedTo(Object& object, const Operation& op) : object_(object), before_(object.Control()) {
        if (op.Control()) object_.Control(op.Control());
    }
    ~ControlHandedTo() { object_.Control(std::move(before_)); }
    ControlHandedTo(const ControlHandedTo&) = delete;
    ControlHandedTo& operator=(const ControlHandedTo&) = delete;

private:
    Object& object_;
    std::shared_ptr<OperationControl> before_;
};

// Runs call without the GIL inside op, and raises again what a callback raised in place of the outcome.
template <class Call>
auto RunReleased(Operation& op, Call&& call) {
    try {
        if constexpr (std::is_void_v<decltype(call())>) {
            {
                py::gil_scoped_release unlocked;
                call();
            }
            op.RaiseKept();
        } else {
            auto result = [&] {
                py::gil_scoped_release unlocked;
                return call();
            }();
            op.RaiseKept();
            return result;
        }
    } catch (py::error_already_set&) {
        throw;
    } catch (...) {
        op.RaiseKept();
        throw;
    }
}

// A map made in C++ as Python holds one: tagged with owner, its events looking for Ctrl-C.
std::shared_ptr<MapFile> NewPythonMap(std::shared_ptr<MapFile> map, std::shared_ptr<Owner> owner);

// Records the main thread's identity; at import.
void RememberMainThread();

// A model object taken from Python (a method's self or an argument), refused with 1002 while an operation
// holds its group; Pass tags what it hands out with the same owner.
template <class T>
struct Held {
    std::shared_ptr<T> object;
    T& operator*() const noexcept { return *object; }
    T* operator->() const noexcept { return object.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(object); }
    Owner* owner() const noexcept { return OwnerOf(object); }
    template <class U>
    std::shared_ptr<U> Pass(std::shared_ptr<U> child) const {
        return Tag(std::move(child), SharedOwnerOf(object));
    }
};

// The class name an object's busy error names as its source.
template <class T>
struct ClassName {
    static constexpr const char* value = "Object";
};
#define VELKOR_CLASS_NAME(T)                          \
    template <>                                       \
    struct ClassName<T> {                             \
        static constexpr const char* value = #T;      \
    };
VELKOR_CLASS_NAME(Entities)
VELKOR_CLASS_NAME(Entity)
VELKOR_CLASS_NAME(Keys)
VELKOR_CLASS_NAME(Key)
VELKOR_CLASS_NAME(Brushes)
VELKOR_CLASS_NAME(BrushItem)
VELKOR_CLASS_NAME(Brush)
VELKOR_CLASS_NAME(PatchDef2)
VELKOR_CLASS_NAME(BrushDef)
#undef VELKOR_CLASS_NAME

}  // namespace velkor::python

namespace pybind11::detail {
template <class T>
struct type_caster<velkor::python::Held<T>> {
    PYBIND11_TYPE_CASTER(velkor::python::Held<T>, make_caster<T>::name);
    bool load(handle src, bool convert) {
        copyable_holder_caster<T, std::shared_ptr<T>> inner;
        if (!inner.load(src, convert)) return false;
        value.object = static_cast<std::shared_ptr<T>&>(inner);
        if (value.object) velkor::python::CheckObjectFree(value.owner(), velkor::python::ClassName<T>::value);
        return true;
    }
};
}  // namespace pybind11::detail
