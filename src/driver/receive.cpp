#include <algorithm>
#include <filesystem>
#include <fstream>
#include <locale>
#include <new>
#include <stdexcept>
#include <sstream>
#include <string>
#include <system_error>
#include "driver/input_ag.h"

namespace {

// Declared counts up to this many values are always accepted, so that a short
// file still yields its missing values as zeros. Beyond it, the rest of the
// file must be able to hold every value the counts declare.
constexpr long long kAlwaysAcceptedValues = 1LL << 16;

// The whitespace of the classic locale, which separates the tokens.
bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Formatted reads that also note why a read failed: the end of the data, or a
// token without the form of the value expected. Once the stream has failed,
// every read leaves its target unchanged.
//
// Each token is taken whole from the stream, up to InputAg::kMaxTokenLength
// characters, and the value is read from it with the rules of formatted
// stream input. A token any longer (endless digits) is malformed and ends the
// reading there, so that no token is held in memory beyond the bound.
class TokenReader {
public:
    TokenReader(std::istream& in, ReceiveStatus& status) : in_(in), status_(status) {
        parser_.imbue(std::locale::classic());
        // Memory running out inside a read must not pass for a malformed token.
        parser_.exceptions(std::ios::badbit);
    }

    template <typename T>
    void Read(T& value) {
        if (!in_) return;
        // A number that did not fill its token leaves the rest of it for the
        // next read, as a read from the stream itself would.
        if (pending_.empty() && !TakeToken()) return;
        parser_.clear();
        parser_.str(pending_);
        parser_ >> value;
        if (parser_.fail()) {
            status_.malformedToken = true;
            in_.setstate(std::ios::failbit);
            pending_.clear();
            return;
        }
        if (parser_.eof()) {
            pending_.clear();
            return;
        }
        // A number must fill its whole token: "1.2.3" or "2x" are no numbers,
        // even though a formatted read takes their leading part. The values
        // read stay those of plain stream input; only the status notes the
        // bad token.
        status_.malformedToken = true;
        pending_.erase(0, static_cast<std::size_t>(parser_.tellg()));
    }

private:
    // The next whitespace-separated token into pending_; false, with the
    // stream failed, at the end of the data or at a token beyond the bound.
    bool TakeToken() {
        in_ >> std::ws;
        if (in_.eof()) {
            status_.endedEarly = true;
            in_.setstate(std::ios::failbit);
            return false;
        }
        std::streambuf& buffer = *in_.rdbuf();
        for (int c = buffer.sgetc(); c != std::char_traits<char>::eof() && !IsSpace(c); c = buffer.snextc()) {
            if (pending_.size() == static_cast<std::size_t>(InputAg::kMaxTokenLength)) {
                status_.malformedToken = true;
                in_.setstate(std::ios::failbit);
                pending_.clear();
                return false;
            }
            pending_.push_back(static_cast<char>(c));
        }
        return true;
    }

    std::istream& in_;
    ReceiveStatus& status_;
    std::istringstream parser_;
    std::string pending_;
};

// How many numbers the unread rest of the file can hold: each needs at least
// one character and a separator (none after the last). A failed stream will
// read nothing more. -1 when the size cannot be told (a pipe, a terminal, any
// file that is not a regular file): its values are then read as they come.
long long RemainingCapacity(std::ifstream& in, const std::string& path) {
    if (!in) return 0;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return -1;
    std::filebuf& buffer = *in.rdbuf();
    const std::streampos here = buffer.pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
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

// The room to take before `count` values are read: all of it when the file
// has been found to hold them, otherwise no more than the values accepted
// unchecked, the rest growing as the values arrive.
std::size_t RoomFor(int count, bool sizeChecked) {
    if (count <= 0) return 0;
    const auto wanted = static_cast<std::size_t>(count);
    return sizeChecked ? wanted : std::min<std::size_t>(wanted, kAlwaysAcceptedValues);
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
        const long long capacity = RemainingCapacity(in, path);
        if (required > kAlwaysAcceptedValues && capacity >= 0 && required > capacity) {
            readStatus.countTooLarge = true;
            return -1;
        }
        // A file of unknown size is read only as far as its values go once
        // the counts pass what is accepted unchecked: missing values are
        // then not made up as zeros, and the file is refused as one that
        // cannot hold its counts.
        const bool sizeChecked = capacity >= 0 || required <= kAlwaysAcceptedValues;
        const auto readOn = [&] { return sizeChecked || static_cast<bool>(in); };

        if (general) {
            if (pointCount < 0) throw std::length_error("a negative number of weights");
            weights.reserve(RoomFor(pointCount, sizeChecked));
            for (int i = 0; i < pointCount && readOn(); ++i) {
                float weight = 0.0f;
                reader.Read(weight);
                if (!readOn()) break;  // a weight that did not arrive is not kept
                weights.push_back(weight);
            }
        }
        if (pointCount > 0) points.reserve(points.size() + RoomFor(pointCount, sizeChecked));
        for (int i = 0; i < pointCount && readOn(); ++i) {
            // A negative d refuses the coordinates with std::length_error.
            Point point(sizeChecked ? dimension : std::min(dimension, 0));
            point.dimension = dimension;
            point.coordinates.reserve(RoomFor(dimension, sizeChecked));
            for (int j = 0; j < dimension && readOn(); ++j) {
                if (sizeChecked) {
                    reader.Read(point.coordinates[j]);
                } else {
                    float coordinate = 0.0f;
                    reader.Read(coordinate);
                    point.coordinates.push_back(coordinate);
                }
            }
            if (!readOn()) break;  // a point cut short is not kept
            points.push_back(std::move(point));
        }
        if (!readOn()) {
            if (!readStatus.malformedToken) readStatus.countTooLarge = true;
            return -1;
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
