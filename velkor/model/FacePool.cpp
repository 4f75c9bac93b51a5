#include "velkor/model/FacePool.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "velkor/model/Records.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELKOR_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELKOR_PLAIN_HEAP 1
#endif
#endif

namespace velkor::detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kBlock = 4 * kHugePage;
// Brushes have a handful of faces and patches a few rows; longer arrays are rare and take the plain heap.
constexpr std::size_t kLargestPooled = 64;

class Pool {
public:
    void* Allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(face_t);
        std::lock_guard lock(mutex_);
        if (FreeSlot* slot = free_[n]) {
            free_[n] = slot->next;
            return slot;
        }
        if (static_cast<std::size_t>(end_ - next_) < bytes) NewBlock();
        void* p = next_;
        next_ += bytes;
        return p;
    }

    void Deallocate(void* p, std::size_t n) noexcept {
        std::lock_guard lock(mutex_);
        auto* slot = static_cast<FreeSlot*>(p);
        slot->next = free_[n];
        free_[n] = slot;
    }

private:
    struct FreeSlot {
        FreeSlot* next;
    };
    static_assert(sizeof(face_t) >= sizeof(FreeSlot) && alignof(face_t) <= 16);

    void NewBlock() {
        // Over-allocated by one huge page so that the block can start on a huge-page boundary.
        const std::size_t mapped = kBlock + kHugePage;
        void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned > start) ::munmap(raw, aligned - start);
        const std::uintptr_t tail = aligned + kBlock;
        if (start + mapped > tail) ::munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
        // Only advice: without transparent huge pages the block simply stays in small pages.
        (void)::madvise(reinterpret_cast<void*>(aligned), kBlock, MADV_HUGEPAGE);
        next_ = reinterpret_cast<char*>(aligned);
        end_ = next_ + kBlock;
    }

    std::mutex mutex_;
    FreeSlot* free_[kLargestPooled + 1] = {};
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Never destroyed: faces held by other static objects may be freed after this file's statics are gone.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

bool Pooled(std::size_t n) noexcept {
#ifdef VELKOR_PLAIN_HEAP
    (void)n;
    return false;
#else
    return n != 0 && n <= kLargestPooled;
#endif
}
}  // namespace

void* AllocateFaces(std::size_t n) {
    if (Pooled(n)) return ThePool().Allocate(n);
    if (n > SIZE_MAX / sizeof(face_t)) throw std::bad_array_new_length();
    return ::operator new(n * sizeof(face_t));
}

void DeallocateFaces(void* p, std::size_t n) noexcept {
    if (!p) return;
    if (Pooled(n))
        ThePool().Deallocate(p, n);
    else
        ::operator delete(p);
}

}  // namespace velkor::detail
