// The result files stay byte for byte what they were: every bundled example
// and a fixed suite of random clouds are run through ComputeQuorvel, and the
// outcome and an FNV-1a 64 checksum of every file written are compared with
// the list in tests/data/checksums.txt. Any change to the arithmetic, the
// facet order or the formatting shows up as a differing line.
//
// To record the list again (only when a change of the results is intended):
//   QUORVEL_RECORD_CHECKSUMS=1 build/tests/quorvel_tests --gtest_filter='OutputChecksums.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quorvel/quorvel.h"
#include "support/data_file.h"
#include "support/point_cloud.h"
#include "support/temp_dir.h"

namespace qtest {
namespace {

namespace fs = std::filesystem;

const char kDataFileName[] = "input.dat";

std::uint64_t Fnv1a64(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One run: a data file and the selection flag it is run with.
struct ChecksumCase {
    std::string name;
    std::string dataText;
    int flag;
};

// The random suite: small clouds for every notion in 2 to 4 dimensions, the
// three selection flags in turn. Each runs in a fraction of a second.
struct RandomCase {
    const char* notion;
    float alpha;
    int dimension;
    int pointCount;
    std::uint32_t seed;
};

const RandomCase kRandomSuite[] = {
    {"zonoid", 0.1f, 2, 40, 5001},      {"ECH", 0.25f, 2, 30, 5002},    {"geometrical", 0.8f, 2, 35, 5003},
    {"general", 0.0f, 2, 25, 5004},     {"zonoid", 0.3f, 3, 30, 5005},  {"ECH*", 0.4f, 3, 12, 5006},
    {"geometrical", 0.9f, 3, 11, 5007}, {"general", 0.0f, 3, 12, 5008}, {"ECH", 0.2f, 3, 13, 5009},
    {"zonoid", 0.2f, 4, 16, 5010},      {"ECH*", 0.5f, 4, 8, 5011},     {"general", 0.0f, 4, 8, 5012},
};

std::vector<ChecksumCase> AllCases() {
    std::vector<ChecksumCase> cases;
    std::vector<fs::path> examples;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVEL_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".dat") examples.push_back(entry.path());
    std::sort(examples.begin(), examples.end());
    for (const fs::path& path : examples) cases.push_back({"examples/" + path.filename().string(), ReadBytes(path), 1});

    const int flags[] = {1, -1, 0};
    int index = 0;
    for (const RandomCase& cloud : kRandomSuite) {
        DataSet data;
        data.notion = cloud.notion;
        data.alpha = cloud.alpha;
        data.dimension = cloud.dimension;
        data.points = RandomCloud(cloud.seed, cloud.pointCount, cloud.dimension);
        if (data.notion == "general") data.weights = RandomIncreasingWeights(cloud.seed + 1, cloud.pointCount);
        char name[96];
        std::snprintf(name, sizeof name, "random/%s_%dd_n%d_seed%u", cloud.notion, cloud.dimension, cloud.pointCount,
                      static_cast<unsigned>(cloud.seed));
        cases.push_back({name, FormatDataFile(data), flags[index++ % 3]});
    }
    return cases;
}

// The lines of the checksum list for one case: its outcome, then every file
// the run left in its directory (the data file aside), in name order, with
// its size and checksum.
std::vector<std::string> RunCase(const ChecksumCase& c) {
    TempDir dir;
    {
        std::ofstream data(dir.Prefix() + kDataFileName, std::ios::binary);
        data << c.dataText;
    }
    std::string fileName = kDataFileName;
    std::string dirPath = dir.Prefix();
    char* fileArg = fileName.data();
    char* dirArg = dirPath.data();
    int flag = c.flag;
    const int outcome = ComputeQuorvel(&fileArg, &dirArg, &flag);

    std::vector<std::string> lines{c.name + " flag " + std::to_string(c.flag) + " outcome " + std::to_string(outcome)};
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir.Prefix()))
        if (entry.path().filename() != kDataFileName) written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    for (const std::string& file : written) {
        const std::string bytes = ReadBytes(fs::path(dir.Prefix()) / file);
        char line[64];
        std::snprintf(line, sizeof line, " %zu %016" PRIx64, bytes.size(), Fnv1a64(bytes));
        lines.push_back(c.name + " " + file + line);
    }
    return lines;
}

fs::path ListPath() { return fs::path(QUORVEL_SOURCE_DIR) / "tests" / "data" / "checksums.txt"; }

// The recorded lines by case name, comments and blank lines skipped.
std::map<std::string, std::vector<std::string>> ReadList(const fs::path& path) {
    std::map<std::string, std::vector<std::string>> byCase;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        byCase[line.substr(0, line.find(' '))].push_back(line);
    }
    return byCase;
}

// The lines that only one of the two lists holds, marked with the list.
std::string Differences(const std::vector<std::string>& recorded, const std::vector<std::string>& now) {
    std::string text;
    for (const std::string& line : recorded)
        if (std::find(now.begin(), now.end(), line) == now.end()) text += "  recorded: " + line + "\n";
    for (const std::string& line : now)
        if (std::find(recorded.begin(), recorded.end(), line) == recorded.end()) text += "  now:      " + line + "\n";
    return text.empty() ? "  the same lines in another order\n" : text;
}

TEST(OutputChecksums, Fnv1a64MatchesPublishedValues) {
    const struct {
        const char* text;
        std::uint64_t hash;
    } known[] = {{"", 0xcbf29ce484222325ULL}, {"a", 0xaf63dc4c8601ec8cULL}, {"foobar", 0x85944171f73967e8ULL}};
    for (const auto& k : known) EXPECT_EQ(Fnv1a64(k.text), k.hash) << '"' << k.text << '"';
}

TEST(OutputChecksums, EveryResultFileIsAsRecorded) {
    const std::vector<ChecksumCase> cases = AllCases();
    ASSERT_GE(cases.size(), 12u);

    const char* record = std::getenv("QUORVEL_RECORD_CHECKSUMS");
    if (record != nullptr && std::string(record) == "1") {
        std::ofstream out(ListPath(), std::ios::binary | std::ios::trunc);
        out << "# Outcome and result files (size in bytes, FNV-1a 64 checksum) of each run of\n"
               "# tests/output/output_checksums_test.cpp. Written by\n"
               "#   QUORVEL_RECORD_CHECKSUMS=1 build/tests/quorvel_tests --gtest_filter='OutputChecksums.*'\n";
        for (const ChecksumCase& c : cases)
            for (const std::string& line : RunCase(c)) out << line << '\n';
        out.close();
        ASSERT_TRUE(static_cast<bool>(out)) << "cannot write " << ListPath();
        std::printf("recorded %zu runs in %s\n", cases.size(), ListPath().string().c_str());
        return;
    }

    auto recorded = ReadList(ListPath());
    ASSERT_FALSE(recorded.empty()) << ListPath() << " is missing or empty";
    for (const ChecksumCase& c : cases) {
        const std::vector<std::string> now = RunCase(c);
        const auto it = recorded.find(c.name);
        if (it == recorded.end()) {
            ADD_FAILURE() << c.name << " has no recorded checksums";
            continue;
        }
        EXPECT_TRUE(now == it->second) << c.name << " differs from the recorded run:\n" << Differences(it->second, now);
        recorded.erase(it);
    }
    for (const auto& stale : recorded) ADD_FAILURE() << "recorded run " << stale.first << " is no longer in the suite";
}

}  // namespace
}  // namespace qtest
