#pragma once
// The weights of the "general" notion, read from a file of their own.
#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace quorvel_cli {

// Reads one weight per point, separated by whitespace, commas or line breaks;
// '#' starts a comment that runs to the end of its line. Throws CliError for
// a token that is not a finite number, and when the count differs from
// pointCount.
std::vector<float> ReadWeights(std::istream& in, const std::string& sourceName, std::size_t pointCount);

}  // namespace quorvel_cli
