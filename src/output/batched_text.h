#pragma once
// The text of many items formatted on several threads: batches of items
// each go to text buffers of their own, which are then written in order, so
// the files hold the same bytes as when the items are written one by one.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace quorvel_output {

// Writes items [0, count) in `outputs` streams of text: format(begin, end,
// texts) appends the text of the items [begin, end) of stream k to texts[k]
// (numbers formatted in the "C" locale), for batches of items, on `threads`
// threads when there are enough items, else on the calling thread; and
// write(k, text) writes each batch's text on the calling thread, batch
// after batch. An exception a batch throws is thrown here, and nothing more
// is written.
void WriteInBatches(std::size_t count, std::size_t outputs, int threads,
                    const std::function<void(std::size_t, std::size_t, std::vector<std::string>&)>& format,
                    const std::function<void(std::size_t, const std::string&)>& write);

}  // namespace quorvel_output
