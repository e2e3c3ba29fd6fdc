#pragma once
// The size given to --memory-limit: "8G", "500M", "2.5G", or "none".
#include <cstddef>
#include <string>

namespace quorvel_cli {

// Bytes of a size text: a positive number with an optional unit K, M, G or
// T (powers of 1000, as the messages print GB), or "none" for no limit
// (SIZE_MAX). Throws CliError (usage) naming the text otherwise.
std::size_t ParseMemorySize(const std::string& text);

}  // namespace quorvel_cli
