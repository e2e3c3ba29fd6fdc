// libFuzzer target: arbitrary bytes as the data file of a whole run through
// the file entry point, from reading to the result files.
//
// The bytes are written to data.dat in a scratch directory of this process,
// ComputeQuorvel runs on it, and every file of the directory is removed again.
// A run must return an outcome; anything the sanitizers see is a finding.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>
#include "quorvel/quorvel.h"

namespace {

namespace fs = std::filesystem;

// The number of facets grows like n (n-1) ... (n-d+1), and every facet visit
// tries all 2^L splits of each group of L tied points. Inputs beyond these
// bounds only measure how long an honest walk takes, which is a matter for
// the benchmarks; within them a run takes well under the fuzzer's time limit.
constexpr int kMaxPoints = 16;
constexpr double kMaxFacetEstimate = 1500.0;

// Whether the header of the data, read as the library reads it, declares a
// problem small enough to walk. A header that cannot be read is always
// tried: the library refuses it without computing anything.
bool SmallEnough(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    in.imbue(std::locale::classic());
    std::string notion;
    float alpha = 0.0f;
    int dimension = 0;
    int pointCount = 0;
    if (!(in >> notion >> alpha >> dimension >> pointCount)) return true;
    if (pointCount > kMaxPoints) return false;
    double estimate = 1.0;
    for (int i = 0; i < dimension && i < pointCount; ++i) estimate *= pointCount - i;
    return estimate <= kMaxFacetEstimate;
}

// A scratch directory for the whole fuzzing process, removed at exit.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) abort();
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const fs::path& Path() const { return path_; }

    // Removes every entry, whatever the run left there.
    void Clear() const {
        for (const auto& entry : fs::directory_iterator(path_)) fs::remove_all(entry.path());
    }

private:
    fs::path path_;
};

const ScratchDir& Scratch() {
    static const ScratchDir dir;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!SmallEnough(data, size)) return 0;
    const ScratchDir& dir = Scratch();
    {
        std::ofstream out(dir.Path() / "data.dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) abort();
    }
    std::string fileName = "data.dat";
    std::string dirPath = dir.Path().string() + "/";
    char* name = fileName.data();
    char* path = dirPath.data();
    int flag = 1;
    const int outcome = ComputeQuorvel(&name, &path, &flag);
    // Every outcome has a message; an unknown code is a fault of the entry point.
    if (std::string(QuorvelOutcomeMessage(outcome)) == QuorvelOutcomeMessage(-1)) abort();
    dir.Clear();
    return 0;
}
