// Where arrays of faces live. A map's faces are most of its memory, and on paravirtualised machines the first
// touch of every fresh 4 KB page is a costly trap: a load spent more time faulting pages in than parsing.
// Face arrays therefore come from large blocks that the kernel may back with 2 MB pages, handed out by size
// (a brush's n faces take exactly n slots) and kept for reuse once freed, so that the next load finds them
// warm. Every std::vector<face_t> uses this through the allocator below; its type and meaning stay as they
// were. A block goes back to the system when the last array in it is freed, so a released map gives its faces
// back (the program runs for hours and loads big maps just to show them); only the block being carved stays,
// emptied, for the next arrays. Sanitizer builds use the plain heap, which they check.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "velkor/Export.h"

namespace velkor {
struct face_t;

namespace detail {
// Storage for n faces, aligned for face_t; raises std::bad_alloc when none is left.
VELKOR_API void* AllocateFaces(std::size_t n);
// Gives back storage from AllocateFaces for the same n.
VELKOR_API void DeallocateFaces(void* p, std::size_t n) noexcept;

struct FacePoolCounts {
    std::size_t blocks = 0;      // blocks mapped, each 8 MB
    std::size_t liveArrays = 0;  // pooled arrays handed out and not given back
};
// The pool's counts now; all zero where faces take the plain heap.
VELKOR_API FacePoolCounts FacePoolFigures();
}  // namespace detail
}  // namespace velkor

// A program-defined specialization: it meets std::allocator's requirements (stateless, every instance equal)
// and differs only in where the storage comes from.
template <>
class std::allocator<velkor::face_t> {
public:
    using value_type = velkor::face_t;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using propagate_on_container_move_assignment = std::true_type;
    using is_always_equal = std::true_type;

    allocator() noexcept = default;
    template <class U>
    allocator(const allocator<U>&) noexcept {}  // NOLINT: converts like std::allocator

    velkor::face_t* allocate(std::size_t n) {
        return static_cast<velkor::face_t*>(velkor::detail::AllocateFaces(n));
    }
    void deallocate(velkor::face_t* p, std::size_t n) noexcept { velkor::detail::DeallocateFaces(p, n); }

    friend bool operator==(const allocator&, const allocator&) noexcept { return true; }
};
