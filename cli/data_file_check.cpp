#include "data_file_check.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <string>
#include "number_text.h"
#include "quorvel/data_file.h"
#include "shown_text.h"

namespace quorvel_cli {

namespace {

struct Token {
    std::string text;  // cut at the bound when the token is longer
    std::size_t line = 0;
    bool overlong = false;
};

// The whitespace-separated tokens of a stream, one at a time, with their
// line numbers; a token is held only up to the reader's bound.
class Tokens {
public:
    explicit Tokens(std::istream& in) : in_(in) {}

    bool Next(Token& token) {
        int c = in_.get();
        while (c != EOF && std::isspace(c)) {
            if (c == '\n') ++line_;
            c = in_.get();
        }
        if (c == EOF) return false;
        token = Token{std::string(), line_, false};
        for (; c != EOF && !std::isspace(c); c = in_.get()) {
            if (token.text.size() < static_cast<std::size_t>(quorvel::kDataFileMaxToken)) {
                token.text.push_back(static_cast<char>(c));
            } else {
                token.overlong = true;
            }
        }
        if (c == '\n') ++line_;
        return true;
    }

private:
    std::istream& in_;
    std::size_t line_ = 1;
};

// Accepts an optional sign followed by at least one digit: "-5" passes, while "+", "2.0" and "1e3"
// do not. The check comes before std::stoll, which would stop quietly at the point and read "2.0"
// as 2.
bool IsInteger(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        // The cast matters because std::isdigit is undefined for negative values, which a plain
        // char can hold.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::string LocateDataFileFault(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "";
    Tokens tokens(in);
    // The next token, or false at the end of the file.
    auto take = [&](Token& token) { return tokens.Next(token); };
    auto at = [&](const Token& token) {
        return path + ":" + std::to_string(token.line) + ": " +
               Quote(token.overlong ? token.text.substr(0, 20) + "..." : token.text) + " ";
    };
    auto overlong = [&](const Token& token, const std::string& expected) {
        return at(token) + "is longer than " + std::to_string(quorvel::kDataFileMaxToken) +
               " characters, the longest token read; expected " + expected;
    };

    Token token;
    if (!take(token)) return path + ": the file is empty; it begins with the notion, alpha, d and n";
    if (token.overlong) return overlong(token, "the notion");
    const std::string notion = token.text;
    if (!take(token)) return path + ": ends after the notion; expected alpha, d and n";
    if (token.overlong) return overlong(token, "alpha");
    float alpha = 0.0f;
    NumberStatus status = ParseFloat(token.text, alpha);
    if (status != NumberStatus::kOk) return at(token) + DescribeNumberStatus(status) + "; expected alpha";
    long long counts[2] = {0, 0};
    const char* const countNames[2] = {"d, the dimension", "n, the number of points"};
    for (int c = 0; c < 2; ++c) {
        if (!take(token)) return path + ": ends before " + countNames[c];
        if (token.overlong) return overlong(token, countNames[c]);
        if (!IsInteger(token.text)) return at(token) + "is not a whole number; expected " + countNames[c];
        errno = 0;
        counts[c] = std::strtoll(token.text.c_str(), nullptr, 10);
        if (errno == ERANGE) return at(token) + "is too large; expected " + countNames[c];
    }
    const long long d = counts[0], n = counts[1];
    if (d < 1 || n < 1) return "";

    if (notion == "general") {
        for (long long i = 0; i < n; ++i) {
            if (!take(token)) {
                return path + ": ends after " + std::to_string(i) + " of the " + std::to_string(n) +
                       " weights that \"general\" with n = " + std::to_string(n) + " needs";
            }
            if (token.overlong) return overlong(token, "weight " + std::to_string(i + 1));
            float weight = 0.0f;
            status = ParseFloat(token.text, weight);
            if (status != NumberStatus::kOk) {
                return at(token) + DescribeNumberStatus(status) + "; expected weight " + std::to_string(i + 1);
            }
        }
    }
    for (long long p = 0; p < n; ++p) {
        for (long long c = 0; c < d; ++c) {
            if (!take(token)) {
                return path + ": ends after " + std::to_string(p) + " of the " + std::to_string(n) +
                       " points that n = " + std::to_string(n) + " declares" +
                       (c > 0 ? " (point " + std::to_string(p + 1) + " has " + std::to_string(c) + " of its " +
                                    std::to_string(d) + " coordinates)"
                              : std::string());
            }
            if (token.overlong) {
                return overlong(token, "coordinate " + std::to_string(c + 1) + " of point " + std::to_string(p + 1));
            }
            float coordinate = 0.0f;
            status = ParseFloat(token.text, coordinate);
            if (status != NumberStatus::kOk) {
                return at(token) + DescribeNumberStatus(status) + "; expected coordinate " + std::to_string(c + 1) +
                       " of point " + std::to_string(p + 1);
            }
        }
    }
    return "";
}

std::string DeclaredCounts(const std::string& path) {
    std::ifstream in(path);
    Tokens tokens(in);
    Token fields[4];
    for (Token& field : fields) {
        if (!tokens.Next(field)) return "";
    }
    const auto shown = [](const Token& token) {
        return token.overlong || token.text.size() > kShownTokenLength ? Quote(token.text) : token.text;
    };
    return "d = " + shown(fields[2]) + ", n = " + shown(fields[3]);
}

}  // namespace quorvel_cli
