// A dynamic array that keeps its first N elements inside the object: a brush face's three points then cost no
// allocation of their own, while a patch row of any length still fits. Used like std::vector.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace velkor {

template <class T, std::size_t N>
class SmallArray {
    // Elements are copied as raw bytes with std::copy into storage that is never constructed or
    // destroyed element by element, so only types with trivial copy and destruction may be held.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "SmallArray holds plain records only");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SmallArray() noexcept = default;
    explicit SmallArray(size_type n) { resize(n); }
    SmallArray(size_type n, const T& value) { assign(n, value); }
    SmallArray(std::initializer_list<T> init) { assign(init.begin(), init.end()); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    SmallArray(It first, It last) {
        assign(first, last);
    }
    // Left implicit so a std::vector can be given wherever this array is expected, as for a face's
    // points.
    template <class A>
    SmallArray(const std::vector<T, A>& v) {  // NOLINT: converts like the vector it stands for
        assign(v.begin(), v.end());
    }
    SmallArray(const SmallArray& other) { assign(other.begin(), other.end()); }
    SmallArray(SmallArray&& other) noexcept { MoveFrom(other); }
    ~SmallArray() { Release(); }

    // Keeps its own buffer when it is large enough: assign only grows capacity, never shrinks it.
    SmallArray& operator=(const SmallArray& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    // Release frees this array's heap buffer first, then MoveFrom takes the other's buffer or
    // copies its inline elements.
    SmallArray& operator=(SmallArray&& other) noexcept {
        if (this != &other) {
            Release();
            MoveFrom(other);
        }
        return *this;
    }
    SmallArray& operator=(std::initializer_list<T> init) {
        assign(init.begin(), init.end());
        return *this;
    }

    // The range must allow two passes: std::distance walks it before std::copy walks it again.
    // Clearing first means a growing reserve has no old elements to copy.
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        const auto n = static_cast<size_type>(std::distance(first, last));
        clear();
        reserve(n);
        std::copy(first, last, data());
        size_ = static_cast<Count>(n);
    }
    void assign(size_type n, const T& value) {
        clear();
        reserve(n);
        std::fill_n(data(), n, value);
        size_ = static_cast<Count>(n);
    }

    size_type size() const noexcept { return size_; }
    size_type capacity() const noexcept { return capacity_; }
    bool empty() const noexcept { return size_ == 0; }
    T* data() noexcept { return OnHeap() ? storage_.heap : Inline(); }
    const T* data() const noexcept { return OnHeap() ? storage_.heap : Inline(); }

    T& operator[](size_type i) noexcept { return data()[i]; }
    const T& operator[](size_type i) const noexcept { return data()[i]; }
    T& at(size_type i) {
        if (i >= size_) throw std::out_of_range("SmallArray::at");
        return data()[i];
    }
    const T& at(size_type i) const {
        if (i >= size_) throw std::out_of_range("SmallArray::at");
        return data()[i];
    }
    T& front() noexcept { return data()[0]; }
    const T& front() const noexcept { return data()[0]; }
    T& back() noexcept { return data()[size_ - 1]; }
    const T& back() const noexcept { return data()[size_ - 1]; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + size_; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + size_; }
    const_iterator cbegin() const noexcept { return data(); }
    const_iterator cend() const noexcept { return data() + size_; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    // Grows to exactly n and never shrinks; past the inline N every growth allocates a new heap
    // block and copies size_ elements. With N 3, reserve(5) copies the three inline points into a
    // block of five, and capacity 5 now marks the data as heap.
    void reserve(size_type n) {
        if (n <= capacity_) return;
        if (n > kMaxCount) throw std::length_error("SmallArray::reserve");
        T* grown = static_cast<T*>(::operator new(n * sizeof(T)));
        std::copy(begin(), end(), grown);
        if (OnHeap()) ::operator delete(storage_.heap);
        storage_.heap = grown;
        capacity_ = static_cast<Count>(n);
    }
    void resize(size_type n) { resize(n, T{}); }
    // Shrinking only lowers size_; capacity and storage stay, so growing again reuses them.
    void resize(size_type n, const T& value) {
        if (n > size_) {
            reserve(n);
            std::fill(data() + size_, data() + n, value);
        }
        size_ = static_cast<Count>(n);
    }
    void clear() noexcept { size_ = 0; }
    void push_back(const T& value) {
        const T copy = value;  // value may live in this array
        // Doubles from the current capacity, so with N 3 the steps are 3, 6, 12; the capacity is
        // widened before doubling, and reserve throws length_error past UINT32_MAX rather than
        // letting the 32-bit count wrap.
        if (size_ == capacity_) reserve(size_type{capacity_} * 2);
        data()[size_++] = copy;
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        push_back(T{std::forward<Args>(args)...});
        return back();
    }
    void pop_back() noexcept { --size_; }
    // Turns the const iterators into writable pointers by their offsets, shifts the tail left over
    // the gap and returns the position of the first element after it.
    iterator erase(const_iterator first, const_iterator last) {
        T* f = data() + (first - data());
        T* l = data() + (last - data());
        std::copy(l, end(), f);
        size_ -= static_cast<Count>(l - f);
        return f;
    }
    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    // The copy is taken before any reserve, which may free the block value points into;
    // copy_backward then shifts the tail one place right.
    iterator insert(const_iterator pos, const T& value) {
        const auto at = static_cast<size_type>(pos - data());
        const T copy = value;
        if (size_ == capacity_) reserve(size_type{capacity_} * 2);
        std::copy_backward(data() + at, data() + size_, data() + size_ + 1);
        data()[at] = copy;
        ++size_;
        return data() + at;
    }
    // Three moves through a temporary: heap blocks change owner, inline elements are copied.
    void swap(SmallArray& other) noexcept {
        SmallArray tmp(std::move(other));
        other = std::move(*this);
        *this = std::move(tmp);
    }

    // Element by element with T's ==; capacity and whether data is inline or on the heap do not
    // matter, and the second form compares against a std::vector directly.
    friend bool operator==(const SmallArray& a, const SmallArray& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    template <class A>
    friend bool operator==(const SmallArray& a, const std::vector<T, A>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // Counts of 32 bits and the heap pointer kept in the unused inline storage: three points then take 80
    // bytes instead of 96, which a map's hundreds of thousands of faces feel.
    using Count = std::uint32_t;
    static constexpr size_type kMaxCount = UINT32_MAX;
    static_assert(N >= 1 && N <= kMaxCount);

    // capacity_ is the only record of where the data is: it exceeds N only after reserve has
    // allocated, and Release and MoveFrom put it back to N.
    bool OnHeap() const noexcept { return capacity_ > N; }
    T* Inline() noexcept { return std::launder(reinterpret_cast<T*>(storage_.inline_)); }
    const T* Inline() const noexcept { return std::launder(reinterpret_cast<const T*>(storage_.inline_)); }
    // Leaves the empty inline state of a default-constructed array; used by the destructor and by
    // move assignment before it takes the other's storage.
    void Release() noexcept {
        if (OnHeap()) ::operator delete(storage_.heap);
        size_ = 0;
        capacity_ = N;
    }
    // other is left empty with inline capacity, so its destructor frees nothing the new owner
    // holds.
    void MoveFrom(SmallArray& other) noexcept {
        if (other.OnHeap()) {
            storage_.heap = other.storage_.heap;
        } else {
            std::copy(other.Inline(), other.Inline() + other.size_, Inline());
        }
        capacity_ = other.capacity_;
        size_ = other.size_;
        other.size_ = 0;
        other.capacity_ = N;
    }

    union Storage {
        alignas(T) unsigned char inline_[N * sizeof(T)];
        T* heap;
    } storage_;
    Count size_ = 0;
    Count capacity_ = N;
};

}  // namespace velkor
