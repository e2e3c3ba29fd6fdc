#pragma once
#include <cstddef>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>
#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#define QUORVEL_ZERO_MAPPED_PAGES 1
#endif

// An allocator for large arrays of numbers that start all zero, as the slot
// bit sets: the memory is mapped from the system, whose pages come zero
// when first touched, so an array of tens of megabytes costs only the pages
// that get written, and freeing it only those. (Where the system offers no
// such mapping, the memory comes zeroed from the heap.) Constructing an
// element from zero writes nothing, the memory being zero already; so it
// serves containers made at their size and never shortened and grown
// again, whose elements are constructed on fresh memory alone.
template <typename T>
class ZeroMappedAllocator {
    static_assert(std::is_arithmetic<T>::value, "zero bytes are the value zero of numbers alone");

public:
    using value_type = T;

    ZeroMappedAllocator() = default;
    template <typename U>
    ZeroMappedAllocator(const ZeroMappedAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n == 0) n = 1;
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
#ifdef QUORVEL_ZERO_MAPPED_PAGES
        void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
#else
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
#endif
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) {
        if (n == 0) n = 1;
#ifdef QUORVEL_ZERO_MAPPED_PAGES
        munmap(p, n * sizeof(T));
#else
        (void)n;
        std::free(p);
#endif
    }

    // Zero needs no writing on fresh memory; anything else is constructed.
    template <typename U>
    void construct(U* p) {
        static_assert(std::is_arithmetic<U>::value, "zero bytes are the value zero of numbers alone");
        (void)p;
    }
    template <typename U>
    void construct(U* p, const U& value) {
        if (!(value == U{})) ::new (static_cast<void*>(p)) U(value);
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    // Any one frees what another allocated.
    template <typename U>
    bool operator==(const ZeroMappedAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const ZeroMappedAllocator<U>&) const {
        return false;
    }
};
