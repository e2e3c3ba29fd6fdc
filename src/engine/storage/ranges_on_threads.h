#pragma once
// Work on the facets of a store split into ranges of indices, one range per
// thread.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

// Calls work(begin, end, part) for `parts` consecutive ranges that cover
// [0, count), each on a thread of its own (the calling thread takes the
// first, and those for which no thread can be started). False when a call
// returned false; an exception a call throws is thrown here once every
// call has returned.
bool RangesOnThreads(std::size_t count, std::size_t parts,
                     const std::function<bool(std::size_t, std::size_t, std::size_t)>& work);

// Sorts `values` by `less`, a strict total order, on up to `threads`
// threads: ranges sorted each on its own, then merged pairwise. The result
// is that of std::sort, the one order `less` gives.
template <typename T, typename Less>
void SortOnThreads(std::vector<T>& values, int threads, Less less) {
    std::size_t parts = 1;
    while (parts * 2 <= static_cast<std::size_t>(std::max(threads, 1)) && values.size() / (parts * 2) >= 65536) {
        parts *= 2;
    }
    const std::size_t count = values.size();
    RangesOnThreads(count, parts, [&](std::size_t begin, std::size_t end, std::size_t) {
        std::sort(values.begin() + static_cast<std::ptrdiff_t>(begin),
                  values.begin() + static_cast<std::ptrdiff_t>(end), less);
        return true;
    });
    if (parts == 1) return;
    std::vector<T> merged(count);
    for (std::size_t width = 1; width < parts; width *= 2) {
        // Ranges [k, k + width) and [k + width, k + 2 width) of the parts merge into one.
        RangesOnThreads(parts / (2 * width), parts / (2 * width), [&](std::size_t pair, std::size_t, std::size_t) {
            const std::size_t k = pair * 2 * width;
            const auto at = [&](std::size_t part) { return static_cast<std::ptrdiff_t>(count * part / parts); };
            std::merge(values.begin() + at(k), values.begin() + at(k + width), values.begin() + at(k + width),
                       values.begin() + at(k + 2 * width), merged.begin() + at(k), less);
            return true;
        });
        values.swap(merged);
    }
}
