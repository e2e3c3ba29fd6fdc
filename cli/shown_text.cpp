#include "shown_text.h"

#include <cstdio>

namespace quorvel_cli {

namespace {

void AppendPrintable(std::string& out, const std::string& text, std::size_t length, bool keepBreaks) {
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && !(keepBreaks && (c == '\n' || c == '\t'))) || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
}

}  // namespace

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    const bool cut = text.size() > kShownTokenLength;
    std::size_t length = cut ? kShownTokenLength : text.size();
    // Never cut inside a UTF-8 character.
    while (cut && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    AppendPrintable(quoted, text, length, false);
    quoted += "\"";
    if (cut) quoted += " (cut; " + std::to_string(text.size()) + " characters)";
    return quoted;
}

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendPrintable(out, text, text.size(), true);
    return out;
}

}  // namespace quorvel_cli
