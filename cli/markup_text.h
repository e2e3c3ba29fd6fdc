#pragma once
#include <string>

namespace quorvel_cli {

// Text made safe inside an XML or HTML element or a quoted attribute: the
// five characters with a meaning in markup written as entities.
std::string MarkupEscaped(const std::string& text);

}  // namespace quorvel_cli
