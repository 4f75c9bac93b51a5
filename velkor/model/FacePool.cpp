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

struct FreeSlot {
    FreeSlot* next;
};
static_assert(sizeof(face_t) >= sizeof(FreeSlot) && alignof(face_t) <= 16);

// Kept at the start of its block; blocks are aligned to their size, so a slot's address finds its block.
// Freed slots stay with their block, so that a block whose last array is freed can go back as a whole.
struct Block {
    std::size_t live = 0;  // arrays handed out and not given back
    FreeSlot* free[kLargestPooled + 1] = {};
    // Links of the pool's list, per size, of the blocks with a free slot of that size.
    Block* nextWithFree[kLargestPooled + 1] = {};
    Block* prevWithFree[kLargestPooled + 1] = {};
};
constexpr std::size_t kFirstSlot = (sizeof(Block) + 63) & ~std::size_t{63};

Block* BlockOf(void* p) noexcept {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlock - 1));
}

class Pool {
public:
    void* Allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(face_t);
        std::lock_guard lock(mutex_);
        if (Block* block = withFree_[n]) {
            FreeSlot* slot = block->free[n];
            block->free[n] = slot->next;
            if (!block->free[n]) Unlink(block, n);
            ++block->live;
            ++live_;
            return slot;
        }
        if (!current_ || static_cast<std::size_t>(end_ - next_) < bytes) NewBlock();
        void* p = next_;
        next_ += bytes;
        ++current_->live;
        ++live_;
        return p;
    }

    void Deallocate(void* p, std::size_t n) noexcept {
        std::lock_guard lock(mutex_);
        Block* block = BlockOf(p);
        --live_;
        if (--block->live == 0) {
            Empty(block);
            return;
        }
        auto* slot = static_cast<FreeSlot*>(p);
        slot->next = block->free[n];
        if (!slot->next) Link(block, n);
        block->free[n] = slot;
    }

    FacePoolCounts Counts() {
        std::lock_guard lock(mutex_);
        return {blocks_, live_};
    }

private:
    void Link(Block* block, std::size_t n) noexcept {
        block->prevWithFree[n] = nullptr;
        block->nextWithFree[n] = withFree_[n];
        if (withFree_[n]) withFree_[n]->prevWithFree[n] = block;
        withFree_[n] = block;
    }

    void Unlink(Block* block, std::size_t n) noexcept {
        Block* prev = block->prevWithFree[n];
        Block* next = block->nextWithFree[n];
        (prev ? prev->nextWithFree[n] : withFree_[n]) = next;
        if (next) next->prevWithFree[n] = prev;
    }

    // A block that holds no array any more: its free slots leave the lists, and it goes back to the system,
    // except the block being carved, which starts over (a little warm memory, and no map and unmap for every
    // short-lived array while no map is loaded).
    void Empty(Block* block) noexcept {
        for (std::size_t n = 1; n <= kLargestPooled; ++n) {
            if (!block->free[n]) continue;
            Unlink(block, n);
            block->free[n] = nullptr;
        }
        if (block == current_) {
            next_ = reinterpret_cast<char*>(block) + kFirstSlot;
            return;
        }
        ::munmap(block, kBlock);
        --blocks_;
    }

    void NewBlock() {
        // Over-allocated so that the block can start on a multiple of its size; the rest is unmapped.
        const std::size_t mapped = 2 * kBlock;
        void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kBlock - 1) & ~(kBlock - 1);
        if (aligned > start) ::munmap(raw, aligned - start);
        const std::uintptr_t tail = aligned + kBlock;
        if (start + mapped > tail) ::munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
        // Only advice: without transparent huge pages the block simply stays in small pages.
        (void)::madvise(reinterpret_cast<void*>(aligned), kBlock, MADV_HUGEPAGE);
        // The block given up still holds arrays (one that holds none starts over instead); it goes back once
        // the last of them is freed.
        current_ = new (reinterpret_cast<void*>(aligned)) Block;
        ++blocks_;
        next_ = reinterpret_cast<char*>(current_) + kFirstSlot;
        end_ = reinterpret_cast<char*>(current_) + kBlock;
    }

    std::mutex mutex_;
    Block* withFree_[kLargestPooled + 1] = {};
    Block* current_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t blocks_ = 0;
    std::size_t live_ = 0;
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

FacePoolCounts FacePoolFigures() {
#ifdef VELKOR_PLAIN_HEAP
    return {};
#else
    return ThePool().Counts();
#endif
}

}  // namespace velkor::detail
