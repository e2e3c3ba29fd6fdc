#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>
#include "engine/numerics/exact_arithmetic.h"

// The hyperplanes the pieces of the perturbed walk snap to, numbered from 0
// as first met, by their exact reduced normals: every piece supports the
// region, so pieces with one exact normal lie on one hyperplane. A normal
// whose components fit in 64 bits (the usual case) is kept as d machine
// integers, others in full aside; an open-addressing table of numbers finds
// them again. A hyperplane takes some 8 d + 12 bytes.
class Hyperplanes {
public:
    explicit Hyperplanes(int dimension);
    // The number of the hyperplane of this normal (d components), the next
    // number for a normal not met before.
    std::uint32_t IndexOf(const exact::Row& normal);
    std::size_t Count() const { return count_; }
    exact::Row Normal(std::size_t h) const;

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    // The first component of a normal kept aside: its second is the index
    // of the normal in `wide_`.
    static constexpr long long kWide = -0x7FFFFFFFFFFFFFFFLL - 1;
    // Whether every component fits in 64 bits (other than kWide), into `small`.
    bool Small(const exact::Row& normal, std::vector<long long>& small) const;
    std::size_t HashAt(std::size_t h) const;
    bool SameAt(std::size_t h, const exact::Row& normal, bool small) const;
    void Grow();
    std::size_t d_;
    std::size_t stride_;  // d, and at least 2 for a normal kept aside
    std::size_t count_ = 0;
    std::vector<long long> flat_;  // stride_ per hyperplane
    std::vector<exact::Row> wide_;
    std::vector<std::uint32_t> slots_;  // a power of two, at most half full
    std::vector<long long> query_;      // the small form of the normal looked up
};
