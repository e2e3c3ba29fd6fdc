#pragma once
// The minified viewer script that the pages written by the command carry;
// empty when the command was built without node.
#include <string_view>

namespace quorvel_cli {

std::string_view ViewerScript();

}  // namespace quorvel_cli
