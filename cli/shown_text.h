#pragma once
// Text of the user's input as messages show it: bounded, and without control
// bytes that a terminal would act on.
#include <string>

namespace quorvel_cli {

// The longest part of a token a message quotes.
constexpr std::size_t kShownTokenLength = 80;

// A token in double quotes: control bytes as \xNN, and at most
// kShownTokenLength bytes of it, a longer one cut and followed by its length.
std::string Quote(const std::string& text);

// The text with its control bytes, line breaks and tabs apart, as \xNN.
std::string Printable(const std::string& text);

}  // namespace quorvel_cli
