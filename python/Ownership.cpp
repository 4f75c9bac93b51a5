/*
 * Keeps map groups as trees of Owner nodes linked through parent_, where only the root carries the
 * running state, and marks model objects by hiding an OwnerTag in their shared_ptr's deleter,
 * where std::get_deleter finds it again. Tag and Held::Pass attach the tag and OwnerOf reads it.
 * The checks walk from an owner up to its root to decide whether the calling thread may reach the
 * group. An Operation marks each root it works on as running for its lifetime and chains to the
 * thread's previous Current() so that operations can nest. On the main thread it also installs a
 * check hook that runs Python's signal handlers.
 */
#include "Ownership.h"

#include <pythread.h>

#include <algorithm>

#include "velkor/model/MessageTable.h"

namespace velkor::python {

namespace {

// Deleter of an aliasing shared_ptr. It deletes nothing itself: the object lives as long as the
// member object does, and owner keeps the owner node (and through parent_ its ancestors) alive
// while the object is held.
struct OwnerTag {
    std::shared_ptr<const void> object;
    std::shared_ptr<Owner> owner;
    void operator()(const void*) const noexcept {}
};

unsigned long mainThread = 0;
// The innermost operation run from Python on this thread.
thread_local Operation* current = nullptr;

// The one interval shared by the library's check hook and SignalsDue, so signal handlers run at
// most once per 50 ms from either path.
constexpr std::chrono::milliseconds kSignalCheckInterval{50};

// A free group is reachable. A running one is reachable only from its own thread, and only while a
// load or save runs. A Walk, or any operation on another thread, closes it.
bool MayReach(const Owner& root) noexcept {
    return !root.running ||
           (root.thread == std::this_thread::get_id() && root.kind == OperationKind::LoadOrSave);
}

[[noreturn]] void RaiseBusy(const char* routine) { messages::RaiseError(messages::msgBusy, routine); }

}  // namespace

Owner& Owner::Root() noexcept {
    Owner* node = this;
    while (node->parent_) node = node->parent_.get();
    return *node;
}

void Owner::Join(Owner& other, const char* routine) {
    Owner& a = Root();
    Owner& b = other.Root();
    // Already one group: nothing to join, and no busy check is made.
    if (&a == &b) return;
    if (a.running || b.running) RaiseBusy(routine);
    // The other root hangs under this one, and shared_from_this keeps this root alive from then
    // on; it requires this Owner to be held by a shared_ptr, as Create makes it.
    b.parent_ = a.shared_from_this();
}

Owner* OwnerOf(const std::shared_ptr<const void>& object) noexcept {
    const auto* tag = std::get_deleter<OwnerTag>(object);
    return tag ? tag->owner.get() : nullptr;
}

std::shared_ptr<Owner> SharedOwnerOf(const std::shared_ptr<const void>& object) noexcept {
    const auto* tag = std::get_deleter<OwnerTag>(object);
    return tag ? tag->owner : nullptr;
}

std::shared_ptr<const void> TagObject(std::shared_ptr<const void> object, std::shared_ptr<Owner> owner) {
    if (const auto* tag = std::get_deleter<OwnerTag>(object)) {
        // Retagging with the same owner returns the pointer unchanged; with another owner, the
        // inner untagged pointer is unwrapped first, so tags never nest and OwnerOf finds the
        // newest owner.
        if (tag->owner == owner) return object;
        auto inner = tag->object;
        object = std::move(inner);
    }
    const void* raw = object.get();
    return std::shared_ptr<const void>(raw, OwnerTag{std::move(object), std::move(owner)});
}

void CheckObjectFree(const Owner* owner, const char* routine) {
    // Root is not const-qualified, hence the const_cast; its body only reads parent_ links.
    if (owner && !MayReach(const_cast<Owner*>(owner)->Root())) RaiseBusy(routine);
}

bool HeldByOther(const Owner* owner) noexcept {
    if (!owner) return false;
    const Owner& root = const_cast<Owner*>(owner)->Root();
    return root.running && root.thread != std::this_thread::get_id();
}

bool Reachable(const Owner* owner) noexcept {
    return !owner || MayReach(const_cast<Owner*>(owner)->Root());
}

void CheckMapFree(const Owner* owner, const char* routine) {
    if (HeldByOther(owner)) RaiseBusy(routine);
}

void RememberMainThread() {
    // Python's threading.main_thread().ident, compared later with PyThread_get_thread_ident; this
    // call needs the GIL.
    mainThread = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
}

Operation::Operation(const std::vector<Owner*>& owners, OperationKind kind, const char* routine)
    : outer_(current), mainThread_(PyThread_get_thread_ident() == mainThread) {
    for (Owner* owner : owners) {
        if (!owner) continue;
        Owner* root = &owner->Root();
        // Two owners of one group share one root, which is checked and marked only once.
        if (std::find(roots_.begin(), roots_.end(), root) != roots_.end()) continue;
        // Every root is checked before any is marked, so a refusal leaves no group marked running.
        if (root->running) RaiseBusy(routine);
        roots_.push_back(root);
    }
    for (Owner* root : roots_) {
        root->running = true;
        root->kind = kind;
        root->thread = std::this_thread::get_id();
    }
    lastSignalCheck_ = std::chrono::steady_clock::now();
    if (mainThread_) {
        control_ = CreateOperationControl();
        // The hook is called from library code that RunReleased runs with the GIL released, so it
        // takes the GIL only around CheckSignals and cancels after letting it go.
        control_->SetCheckHook(
            [this] {
                bool stop = false;
                {
                    py::gil_scoped_acquire gil;
                    stop = CheckSignals();
                }
                if (stop) control_->Cancel();
            },
            kSignalCheckInterval);
    }
    // This operation is the thread's Current() until its destructor puts outer_ back.
    current = this;
}

Operation::~Operation() {
    // The control may outlive this operation in a library object's hands; its hook must not.
    if (control_) control_->SetCheckHook(nullptr);
    for (Owner* root : roots_) root->running = false;
    current = outer_;
}

Operation* Operation::Current() noexcept { return current; }

void Operation::KeepRaised() {
    if (!raised_) raised_ = std::current_exception();
}

bool Operation::SignalsDue() const noexcept {
    return mainThread_ && std::chrono::steady_clock::now() - lastSignalCheck_ >= kSignalCheckInterval;
}

bool Operation::CheckSignals() {
    if (!mainThread_) return Raised();
    lastSignalCheck_ = std::chrono::steady_clock::now();
    if (PyErr_CheckSignals() != 0) {
        try {
            // PyErr_CheckSignals leaves the handler's exception set as the Python error; throwing
            // and catching error_already_set turns it into an exception_ptr that KeepRaised can
            // store.
            throw py::error_already_set();
        } catch (...) {
            KeepRaised();
        }
    }
    return Raised();
}

void Operation::RaiseKept() {
    if (!raised_) return;
    // raised_ is cleared before rethrowing, so a second RaiseKept raises nothing.
    auto raised = std::move(raised_);
    raised_ = nullptr;
    std::rethrow_exception(raised);
}

}  // namespace velkor::python
