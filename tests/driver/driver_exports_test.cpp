// What a host finds in the built library by name, and the globals' values
// when the library is loaded.
#include <cxxabi.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "driver_test_files.h"
#include "quorvel/quorvel.h"
#include "quorvel/timing.h"
#include "driver/clock_milliseconds.h"

namespace {

class Library {
public:
    Library(const std::string& path, int mode) : handle_(dlopen(path.c_str(), mode)) {}
    ~Library() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool ok() const { return handle_ != nullptr; }
    void* Find(const char* name) const { return dlsym(handle_, name); }
    template <typename T>
    T& Global(const char* name) const {
        return *static_cast<T*>(Find(name));
    }

private:
    void* handle_;
};

const char* const kExportedNames[] = {"ComputeQuorvel", "StartTiming", "RecordTime",    "ResumeCumulTime",
                                      "StopCumulTime",  "starttimer",  "finishtimer",   "timestamps",
                                      "summtimes",      "cumulcount",  "resumecount",   "stopcount",
                                      "keys",           "active",      "stat_direction"};

// The C interface of the public headers, beside the names above.
const char* const kInterfaceNames[] = {"QuorvelOutcomeMessage",
                                       "QuorvelVersion",
                                       "QuorvelComputeRegion",
                                       "QuorvelComputeRegionWithPhases",
                                       "QuorvelReleaseRegion",
                                       "QuorvelRegionOutcome",
                                       "QuorvelRegionDimension",
                                       "QuorvelRegionFacetCount",
                                       "QuorvelRegionNormals",
                                       "QuorvelRegionConstants",
                                       "QuorvelRegionPolygonal",
                                       "QuorvelRegionVertexCount",
                                       "QuorvelRegionVertexStarts",
                                       "QuorvelRegionVertices",
                                       "QuorvelRegionFacetVertexCount",
                                       "QuorvelRegionFacetVertices",
                                       "QuorvelRegionPointCount",
                                       "QuorvelRegionSortedPoints",
                                       "QuorvelRegionMean",
                                       "QuorvelRegionFirstFacetSeconds",
                                       "QuorvelRegionWalkSeconds",
                                       "QuorvelWriteRegionFiles",
                                       "QuorvelRegionMeasures",
                                       "QuorvelRegionDistinctVertexCount",
                                       "QuorvelRegionDistinctVertices",
                                       "QuorvelRegionVertexIndices",
                                       "QuorvelRegionContains",
                                       "QuorvelDepthOptionsInit",
                                       "QuorvelDepth",
                                       "QuorvelNotionCount",
                                       "QuorvelNotionName",
                                       "QuorvelNotionIndex",
                                       "QuorvelNotionAlphaDomain",
                                       "QuorvelAlphaDomainText",
                                       "QuorvelAlphaInDomain"};

// The C++ names a host may use: the interface of namespace quorvel, the
// vector functions of the public headers, and the members of the classes the
// library documents by name.
const char* const kClassPrefixes[] = {
    "quorvel::",   "Point::", "Vector::",      "InputAg::", "ResultAg::",     "ProcessAg::",
    "HashTable::", "kFace::", "Permutation::", "Facet::",   "ExtremePoint::", "DataVector::"};
const char* const kFunctions[] = {"ScalarProduct(Vector, Vector)", "Normalize(Vector&)"};

// Methods the documentation names, found by their demangled names.
const char* const kNamedMethods[] = {"InputAg::Receive",
                                     "InputAg::StartComputing",
                                     "ProcessAg::ComputeHyperplanes",
                                     "ProcessAg::CalculateAllVertices",
                                     "ProcessAg::GetCriticalVectors",
                                     "ProcessAg::FindRotDirection",
                                     "ProcessAg::RemoveOneDoF",
                                     "kFace::SolveLinearSystem",
                                     "Permutation::StaticPointOrder",
                                     "Facet::CalculateAbsoluteMemberH",
                                     "ResultAg::PrintResults",
                                     "ResultAg::PrintResultsHyperplanes",
                                     "ResultAg::GLSceneToExport",
                                     "Vector::CreateVector",
                                     "quorvel::ComputeRegion"};

std::string Demangled(const std::string& name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : name;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The names the library defines in its dynamic symbol table, as nm lists
// them (nm comes with the compiler's binutils).
std::vector<std::string> DefinedDynamicSymbols(const std::string& library) {
    std::vector<std::string> names;
    const std::string command = "nm -D --defined-only --format=posix '" + library + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return names;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        const std::string text(line);
        names.push_back(text.substr(0, text.find(' ')));
    }
    pclose(pipe);
    return names;
}

TEST(Exports, EveryNameIsFoundUndecorated) {
    const Library library(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library.ok()) << dlerror();
    for (const char* name : kExportedNames) EXPECT_NE(library.Find(name), nullptr) << name;
    for (const char* name : kInterfaceNames) EXPECT_NE(library.Find(name), nullptr) << name;
    // Each is the library's own, not a name it takes from elsewhere.
    Dl_info info{};
    ASSERT_NE(dladdr(library.Find("ComputeQuorvel"), &info), 0);
    EXPECT_TRUE(std::filesystem::equivalent(info.dli_fname, QUORVEL_LIBRARY_PATH)) << info.dli_fname;
}

TEST(Exports, NothingButTheInterfaceAndTheDocumentedNames) {
    const std::vector<std::string> symbols = DefinedDynamicSymbols(QUORVEL_LIBRARY_PATH);
    ASSERT_FALSE(symbols.empty()) << "nm listed no symbol of " << QUORVEL_LIBRARY_PATH;
    std::set<std::string> plain(std::begin(kExportedNames), std::end(kExportedNames));
    plain.insert(std::begin(kInterfaceNames), std::end(kInterfaceNames));
    const std::set<std::string> functions(std::begin(kFunctions), std::end(kFunctions));
    std::set<std::string> found;
    for (const std::string& symbol : symbols) {
        const std::string name = Demangled(symbol);
        found.insert(name.substr(0, name.find('(')));
        if (plain.count(symbol) != 0 || functions.count(name) != 0) continue;
        bool member = false;
        for (const char* prefix : kClassPrefixes) member = member || StartsWith(name, prefix);
        EXPECT_TRUE(member) << "exported but not part of the interface: " << name;
    }
    for (const std::string& name : plain) EXPECT_EQ(found.count(name), 1u) << "not exported: " << name;
    for (const char* name : kNamedMethods) EXPECT_EQ(found.count(name), 1u) << "not exported: " << name;
}

TEST(Exports, GlobalsHaveTheirValuesAtLoad) {
    // A private copy of the library, bound to its own symbols, has globals
    // that nothing in this process has touched yet.
    driver_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string copy = dir.file("libquorvel-fresh.so");
    std::filesystem::copy_file(QUORVEL_LIBRARY_PATH, copy);
    const Library library(copy, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    ASSERT_TRUE(library.ok()) << dlerror();

    EXPECT_EQ(library.Global<int>("starttimer"), 0);
    EXPECT_EQ(library.Global<int>("finishtimer"), 0);
    EXPECT_TRUE(library.Global<std::list<double>>("timestamps").empty());
    EXPECT_TRUE(library.Global<std::vector<double>>("summtimes").empty());
    EXPECT_EQ(library.Global<double>("cumulcount"), 0.0);
    EXPECT_EQ(library.Global<int>("resumecount"), 0);
    EXPECT_EQ(library.Global<int>("stopcount"), 0);
    const unsigned char* keysAtLoad = &library.Global<unsigned char>("keys");
    for (int i = 0; i < 256; ++i) EXPECT_EQ(keysAtLoad[i], 0) << i;
    EXPECT_FALSE(library.Global<bool>("active"));
    const Vector& direction = library.Global<Vector>("stat_direction");
    EXPECT_EQ(direction.dimension, 3);
    EXPECT_EQ(direction.coordinates, std::vector<float>({1, 1, 1}));

    // StopCumulTime before any ResumeCumulTime adds the reading minus 0. The
    // copy writes its own globals, not this process's.
    auto stop = reinterpret_cast<void (*)()>(library.Find("StopCumulTime"));
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(stop, &StopCumulTime);
    while (ClockMilliseconds() < 5) {
    }
    const int ownStopcount = stopcount;
    stop();
    EXPECT_GE(library.Global<int>("stopcount"), 5);
    EXPECT_EQ(library.Global<double>("cumulcount"), library.Global<int>("stopcount") / 1000.0);
    EXPECT_EQ(stopcount, ownStopcount);
}

}  // namespace
