/*
 * Escapes in one pass, so the entities it writes are not escaped again, while an entity already in
 * the input has its ampersand escaped.
 */
#include "markup_text.h"

namespace quorvel_cli {

std::string MarkupEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace quorvel_cli
