#pragma once
// The numbers of the result files as text, without the C library's or the
// streams' formatting machinery: a region of millions of facets writes
// tens of millions of numbers, and printf spent most of the writing time.
// The text is the same byte for byte as printf gives in the C locale,
// whatever locale the host has set.
#include <string>

namespace quorvel_output {

// Appends x as printf's "%g" (six significant digits), which is what a
// stream of the default format writes.
void AppendGeneral(std::string& text, double x);

// Appends x as printf's "%.3f".
void AppendFixed3(std::string& text, double x);

}  // namespace quorvel_output
