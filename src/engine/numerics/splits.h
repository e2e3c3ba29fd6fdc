#pragma once
// The ridges of a facet: the splits of its tie groups in two.
#include <cstddef>
#include <vector>
#include <boost/dynamic_bitset.hpp>

// Whether a split of the tie group (K, L) with s positions in its first part
// gives a ridge: every part of two or more positions must end on a strictly
// larger weight than it starts with.
inline bool AcceptSplit(const std::vector<float>& w, int K, int L, int s) {
    return (w[K + L - 1] > w[K + s] && w[K + s - 1] > w[K]) || (s == 1 && w[K + L - 1] > w[K + s]) ||
           (s == L - 1 && w[K + s - 1] > w[K]) || L == 2;
}

// The number of bits set in x, in a few instructions: without a target
// option for it, __builtin_popcount becomes a library call.
inline int BitCount(unsigned x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    return static_cast<int>((((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Tie groups of this size or more cannot be split: the 32-bit split counter
// cannot count their 2^L - 2 splits.
constexpr int kMaxGroupSize = 31;

enum class SplitsVisited { All, Stopped, GroupTooLarge };

// Calls visit(g, split, s, K, L) for every accepted split of every tie group
// (K, L) given by `starts` and `sizes`, g being its index, in order; `split`
// lends its room to the splits' bits.
template <typename Visit>
SplitsVisited ForEachAcceptedSplit(const std::vector<float>& w, const std::vector<int>& starts,
                                   const std::vector<int>& sizes, boost::dynamic_bitset<>& split, Visit&& visit) {
    for (std::size_t g = 0; g < starts.size(); ++g) {
        const int K = starts[g];
        const int L = sizes[g];
        if (L >= kMaxGroupSize) return SplitsVisited::GroupTooLarge;
        // Counters 1 to 2^L - 2: every split into two non-empty parts.
        const long long limit = L < 2 ? 0 : (1LL << L) - 1;
        split.resize(static_cast<std::size_t>(L));
        for (int t = 1; t < limit; ++t) {
            // The counter's bits are the split's: its first part has as many
            // points as the counter has bits set.
            const int s = BitCount(static_cast<unsigned>(t));
            if (!AcceptSplit(w, K, L, s)) continue;
            for (int q = 0; q < L; ++q) split[static_cast<std::size_t>(q)] = ((t >> q) & 1) != 0;
            if (!visit(g, split, s, K, L)) return SplitsVisited::Stopped;
        }
    }
    return SplitsVisited::All;
}
