// The folders form a one-way hierarchy: a folder of src/ includes headers
// of its own folder and of folders below it only; the public headers include
// public headers only; the command line includes the public headers, its
// own and the few library headers named below. Read from the #include lines
// of the sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folders of src/ from the bottom up; folders on one level do not
// include each other. A new folder gets its place here.
const std::vector<std::vector<std::string>> kLevels = {
    {"geometry"},
    {"engine/storage", "engine/numerics", "engine/plane"},
    {"engine/setup"},
    {"engine/checks"},
    {"engine/walk"},
    {"engine/tied"},
    {"engine"},
    {"vertices", "output"},
    {"driver"},
    {"depth"},
};

// The level of a folder, -1 for a folder the table does not place.
int LevelOf(const std::string& folder) {
    for (std::size_t level = 0; level < kLevels.size(); ++level)
        for (const std::string& name : kLevels[level])
            if (name == folder) return static_cast<int>(level);
    return -1;
}

// The folder of a path relative to src/: its first component, and under
// engine/ its first two ("engine" for a file directly in engine/).
std::string FolderOf(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) return std::string();
    const std::string top = path.substr(0, slash);
    const auto next = path.find('/', slash + 1);
    if (top == "engine" && next != std::string::npos) return path.substr(0, next);
    return top;
}

// Why a file of folder `from` may not include a header of folder `to`;
// empty when it may.
std::string Against(const std::string& from, const std::string& to) {
    if (from == to) return std::string();
    const int a = LevelOf(from);
    const int b = LevelOf(to);
    if (a < 0) return "src/" + from + " has no place in the hierarchy";
    if (b < 0) return "src/" + to + " has no place in the hierarchy";
    if (b >= a) return to + " is not below " + from;
    return std::string();
}

std::vector<std::string> QuotedIncludes(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, include)) out.push_back(match[1]);
    return out;
}

bool IsSource(const fs::path& file) { return file.extension() == ".h" || file.extension() == ".cpp"; }

std::string Relative(const fs::path& file, const fs::path& base) {
    return file.lexically_relative(base).generic_string();
}

const fs::path kRoot = QUORVEL_SOURCE_DIR;

TEST(IncludeOrder, TheRuleRefusesEveryEdgeAgainstTheOrder) {
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"engine/walk", "engine/numerics", true},
        {"engine/numerics", "engine/walk", false},
        {"engine/checks", "engine/setup", true},
        {"engine/checks", "engine/tied", false},
        {"engine/storage", "engine/numerics", false},
        {"output", "vertices", false},
        {"driver", "output", true},
        {"output", "driver", false},
        {"depth", "driver", true},
        {"driver", "depth", false},
        {"geometry", "engine/numerics", false},
        {"engine", "engine/tied", true},
        {"engine/tied", "engine", false},
        {"engine/unplaced", "engine/setup", false},
        {"vertices", "vertices", true},
    };
    for (const auto& c : cases) EXPECT_EQ(Against(c.from, c.to).empty(), c.allowed) << c.from << " -> " << c.to;
    EXPECT_EQ(FolderOf("engine/walk/facet_walk.h"), "engine/walk");
    EXPECT_EQ(FolderOf("engine/process.h"), "engine");
    EXPECT_EQ(FolderOf("output/result_ag.h"), "output");
}

TEST(IncludeOrder, EveryFolderOfTheLibraryUsesOnlyThoseBelowIt) {
    const fs::path src = kRoot / "src";
    const fs::path publicHeaders = kRoot / "include";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
        ++files;
        const std::string file = Relative(entry.path(), src);
        EXPECT_GE(LevelOf(FolderOf(file)), 0) << "src/" << file << ": its folder has no place in the hierarchy";
        for (const std::string& header : QuotedIncludes(entry.path())) {
            if (fs::exists(publicHeaders / header) && header.rfind("quorvel/", 0) == 0) continue;
            if (!fs::exists(src / header)) {
                ADD_FAILURE() << "src/" << file << " includes \"" << header << "\", which is not a path under src/";
                continue;
            }
            const std::string why = Against(FolderOf(file), FolderOf(header));
            EXPECT_TRUE(why.empty()) << "src/" << file << " includes " << header << ": " << why;
        }
    }
    EXPECT_GT(files, 100);
}

TEST(IncludeOrder, PublicHeadersAndTheCommandLineIncludeOnlyPublicHeaders) {
    const fs::path publicHeaders = kRoot / "include";
    const fs::path cli = kRoot / "cli";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(publicHeaders)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        for (const std::string& header : QuotedIncludes(entry.path()))
            EXPECT_TRUE(header.rfind("quorvel/", 0) == 0 && fs::exists(publicHeaders / header))
                << Relative(entry.path(), kRoot) << " includes \"" << header << "\"";
    }
    for (const auto& entry : fs::recursive_directory_iterator(cli)) {
        if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
        ++files;
        for (const std::string& header : QuotedIncludes(entry.path())) {
            const bool isPublic = header.rfind("quorvel/", 0) == 0 && fs::exists(publicHeaders / header);
            const bool isOwn = fs::exists(entry.path().parent_path() / header) || fs::exists(cli / header);
            EXPECT_TRUE(isPublic || isOwn) << Relative(entry.path(), kRoot) << " includes \"" << header
                                           << "\", neither a public header nor one of the command's";
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace
