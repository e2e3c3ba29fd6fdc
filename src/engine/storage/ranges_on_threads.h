#pragma once
// Work on the facets of a store split into ranges of indices, one range per
// thread.
#include <cstddef>
#include <functional>

// Calls work(begin, end, part) for `parts` consecutive ranges that cover
// [0, count), each on a thread of its own (the calling thread takes the
// first, and those for which no thread can be started). False when a call
// returned false; an exception a call throws is thrown here once every
// call has returned.
bool RangesOnThreads(std::size_t count, std::size_t parts,
                     const std::function<bool(std::size_t, std::size_t, std::size_t)>& work);
