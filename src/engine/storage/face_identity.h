#pragma once
#include <cstdint>

// Exact identity of a ridge or facet: a 128-bit fingerprint of the value of
// every point (minus its tie group's number, or its position's weight group).
struct FaceIdentity {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    bool operator==(const FaceIdentity& o) const { return low == o.low && high == o.high; }
    FaceIdentity& operator^=(const FaceIdentity& o) {
        low ^= o.low;
        high ^= o.high;
        return *this;
    }
    bool Zero() const { return low == 0 && high == 0; }
};
