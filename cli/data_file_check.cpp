#include "data_file_check.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>
#include "number_text.h"

namespace quorvel_cli {

namespace {

struct Token {
    std::string text;
    std::size_t line;
};

bool IsInteger(const std::string& text) {
    std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::string LocateDataFileFault(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "";
    std::vector<Token> tokens;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) tokens.push_back(Token{word, number});
    }

    std::size_t next = 0;
    // The next token, or an empty one at the end of the file.
    auto take = [&](Token& token) {
        if (next >= tokens.size()) return false;
        token = tokens[next++];
        return true;
    };
    auto at = [&](const Token& token) { return path + ":" + std::to_string(token.line) + ": \"" + token.text + "\" "; };

    Token token;
    if (!take(token)) return path + ": the file is empty; it begins with the notion, alpha, d and n";
    const std::string notion = token.text;
    if (!take(token)) return path + ": ends after the notion; expected alpha, d and n";
    float alpha = 0.0f;
    NumberStatus status = ParseFloat(token.text, alpha);
    if (status != NumberStatus::kOk) return at(token) + DescribeNumberStatus(status) + "; expected alpha";
    long long counts[2] = {0, 0};
    const char* const countNames[2] = {"d, the dimension", "n, the number of points"};
    for (int c = 0; c < 2; ++c) {
        if (!take(token)) return path + ": ends before " + countNames[c];
        if (!IsInteger(token.text)) return at(token) + "is not a whole number; expected " + countNames[c];
        counts[c] = std::stoll(token.text);
    }
    const long long d = counts[0], n = counts[1];
    if (d < 1 || n < 1) return "";

    if (notion == "general") {
        for (long long i = 0; i < n; ++i) {
            if (!take(token)) {
                return path + ": ends after " + std::to_string(i) + " of the " + std::to_string(n) +
                       " weights that \"general\" with n = " + std::to_string(n) + " needs";
            }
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

}  // namespace quorvel_cli
