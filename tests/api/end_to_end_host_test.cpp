// A host's view of a whole run: the library is loaded with dlopen, the entry
// point found with dlsym and called on every bundled example copied into a
// temporary directory (given with its trailing separator). The five result
// files appear beside the data file, and the three scene files only for
// three-dimensional data; a second call writes the same bytes.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "quorvel/outcome.h"
#include "support/example_catalog.h"
#include "support/temp_dir.h"

namespace qtest {
namespace {

namespace fs = std::filesystem;
using EntryPoint = int (*)(char**, char**, int*);

std::map<std::string, std::string> FilesIn(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        files[entry.path().filename().string()] = text.str();
    }
    return files;
}

class HostRun : public ::testing::TestWithParam<ExampleFile> {};

TEST_P(HostRun, WritesTheResultFilesBesideTheData) {
    const ExampleFile& example = GetParam();
    void* library = dlopen(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto compute = reinterpret_cast<EntryPoint>(dlsym(library, "ComputeQuorvel"));
    ASSERT_NE(compute, nullptr);

    TempDir dir;
    fs::copy_file(std::string(QUORVEL_SOURCE_DIR) + "/examples/" + example.fileName, dir.Prefix() + example.fileName);
    std::string fileName = example.fileName;
    std::string dirPath = dir.Prefix();
    char* fileArg = fileName.data();
    char* dirArg = dirPath.data();
    int flag = 1;

    const int outcome = compute(&fileArg, &dirArg, &flag);
    EXPECT_TRUE(outcome == QUORVEL_OK || outcome == QUORVEL_OK_ROBUST) << outcome;
    const std::map<std::string, std::string> first = FilesIn(dir.Prefix());

    std::set<std::string> expected = {example.fileName,    "tmp_vrtheap.dat",      "TRegion.dat",
                                      "TRegion_bound.dat", "TRegion_vertices.dat", "TRegion_vertices_bound.dat"};
    if (example.dimension == 3) expected.insert({"tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat"});
    std::set<std::string> names;
    for (const auto& [name, content] : first) names.insert(name);
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(first.at("TRegion.dat").empty());
    EXPECT_EQ(fileName, example.fileName);  // the entry point writes nothing through its arguments
    EXPECT_EQ(flag, 1);

    EXPECT_EQ(compute(&fileArg, &dirArg, &flag), outcome);
    EXPECT_EQ(FilesIn(dir.Prefix()), first);
    dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(Examples, HostRun, ::testing::ValuesIn(ExampleCatalog()),
                         [](const ::testing::TestParamInfo<ExampleFile>& info) {
                             const std::string& name = info.param.fileName;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace qtest
