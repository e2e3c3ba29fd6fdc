// What a host finds in the built library by name, and the globals' values
// when the library is loaded.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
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

TEST(Exports, EveryNameIsFoundUndecorated) {
    const Library library(QUORVEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(library.ok()) << dlerror();
    for (const char* name : kExportedNames) EXPECT_NE(library.Find(name), nullptr) << name;
    // The functions are those this binary is linked with.
    EXPECT_EQ(library.Find("ComputeQuorvel"), reinterpret_cast<void*>(&ComputeQuorvel));
    EXPECT_EQ(library.Find("StopCumulTime"), reinterpret_cast<void*>(&StopCumulTime));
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
