#include <algorithm>
#include <filesystem>
#include <fstream>
#include <locale>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include "quorvel/input_ag.h"

namespace {

// Declared counts up to this many values are always accepted, so that a short
// file still yields its missing values as zeros. Beyond it, the rest of the
// file must be able to hold every value the counts declare.
constexpr long long kAlwaysAcceptedValues = 1LL << 16;

// The whitespace of the classic locale, which separates the tokens.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Formatted reads that also note why a read failed: the end of the data, or a
// token without the form of the value expected. Once the stream has failed,
// every read leaves its target unchanged.
class TokenReader {
public:
    TokenReader(std::istream& in, ReceiveStatus& status) : in_(in), status_(status) {}

    template <typename T>
    void Read(T& value) {
        if (!in_) return;
        in_ >> std::ws;
        if (in_.eof()) {
            status_.endedEarly = true;
            in_.setstate(std::ios::failbit);
            return;
        }
        in_ >> value;
        if (in_.fail()) {
            status_.malformedToken = true;
            return;
        }
        // A number must fill its whole token: "1.2.3" or "2x" are no numbers,
        // even though a formatted read takes their leading part. The rest is
        // left in the stream, so the values read stay those of plain stream
        // input; only the status notes the bad token.
        if (!in_.eof()) {
            const auto next = in_.peek();
            if (next != std::char_traits<char>::eof() && !IsSpace(static_cast<char>(next))) status_.malformedToken = true;
        }
    }

private:
    std::istream& in_;
    ReceiveStatus& status_;
};

// How many numbers the unread rest of the file can hold: each needs at least
// one character and a separator (none after the last). A failed stream will
// read nothing more, and a file whose size cannot be told is taken as empty.
long long RemainingCapacity(std::ifstream& in) {
    if (!in) return 0;
    std::filebuf& buffer = *in.rdbuf();
    const std::streampos here = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return 0;
    const std::streampos end = buffer.pubseekoff(0, std::ios::end, std::ios::in);
    if (end == std::streampos(-1) || buffer.pubseekpos(here, std::ios::in) != here) {
        in.setstate(std::ios::failbit);
        return 0;
    }
    const long long remaining = static_cast<long long>(end - here);
    return remaining > 0 ? (remaining + 1) / 2 : 0;
}

// The number of values that n and d ask the reader to store; a point without
// coordinates still counts as one, for the memory its record takes.
long long RequiredValues(int pointCount, int dimension, bool withWeights) {
    if (pointCount <= 0) return 0;
    const long long n = pointCount;
    long long values = n * std::max(dimension, 1);
    if (withWeights) values += n;
    return values;
}

}  // namespace

int InputAg::Receive(const char* fileName, const char* dirPath) {
    readStatus = ReceiveStatus{};
    const std::string path = std::string(dirPath != nullptr ? dirPath : "") + (fileName != nullptr ? fileName : "");

    try {
        std::ifstream in;
        // Numbers are read with the decimal point whatever the process locale.
        in.imbue(std::locale::classic());
        // A formatted read swallows the exceptions raised inside it and only
        // marks the stream bad; let them through, so that memory running out
        // is not taken for a malformed token.
        in.exceptions(std::ios::badbit);
        in.open(path);
        readStatus.fileOpened = in.is_open();
        std::error_code ignored;
        if (readStatus.fileOpened && std::filesystem::is_directory(path, ignored)) {
            // A directory opens like a file but holds no data.
            in.close();
            in.setstate(std::ios::failbit);
            readStatus.fileOpened = false;
        }
        TokenReader reader(in, readStatus);

        reader.Read(notion);
        reader.Read(alpha);
        reader.Read(dimension);
        reader.Read(pointCount);

        const bool general = notion == "general";
        const long long required = RequiredValues(pointCount, dimension, general);
        if (required > kAlwaysAcceptedValues && required > RemainingCapacity(in)) {
            readStatus.countTooLarge = true;
            return -1;
        }

        if (general) {
            // A negative n refuses this allocation with std::length_error.
            weights = std::vector<float>(static_cast<std::size_t>(pointCount), 0.0f);
            for (int i = 0; i < pointCount; ++i) reader.Read(weights[i]);
        }
        if (pointCount > 0) points.reserve(points.size() + static_cast<std::size_t>(pointCount));
        for (int i = 0; i < pointCount; ++i) {
            // A negative d refuses the coordinates with std::length_error.
            Point point(dimension);
            for (int j = 0; j < dimension; ++j) reader.Read(point.coordinates[j]);
            points.push_back(std::move(point));
        }
        return 0;
    } catch (const std::bad_alloc&) {
        readStatus.outOfMemory = true;
    } catch (const std::length_error&) {
        readStatus.countRefused = true;
    } catch (const std::ios_base::failure&) {
        // The file could be opened but not read.
        readStatus.fileOpened = false;
    } catch (const std::exception&) {
        readStatus.malformedToken = true;
    }
    return -1;
}
