// Memory that runs out at any point of a run: the entry point returns the
// out-of-memory outcome, no exception reaches the host and nothing crashes.
//
// This file replaces the global allocation functions of the test program, so
// every allocation of the library and of the standard library passes through
// them. Unless a test arms the failure, they only count and forward to malloc.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <string>
#include "quorvel/quorvel.h"
#include "support/temp_dir.h"

namespace {

// Allocations made since the count was last reset, and the index from which
// on every allocation fails (-1: none fails).
std::atomic<long long> allocationCount{0};
std::atomic<long long> failFrom{-1};

void* Allocate(std::size_t size) {
    const long long index = allocationCount.fetch_add(1, std::memory_order_relaxed);
    const long long limit = failFrom.load(std::memory_order_relaxed);
    if (limit >= 0 && index >= limit) throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> FilesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& item : fs::directory_iterator(dir)) files[item.path().filename().string()] = ReadText(item.path());
    return files;
}

// One run of data.dat in dir, with every allocation from the index
// `failingFrom` on refused (-1: none). Also gives the allocations it made.
int RunWithMemoryUntil(const std::string& dir, long long failingFrom, long long* allocations) {
    std::string fileName = "data.dat";
    std::string dirPath = dir;
    char* name = fileName.data();
    char* path = dirPath.data();
    int flag = 1;
    allocationCount = 0;
    failFrom = failingFrom;
    const int outcome = ComputeQuorvel(&name, &path, &flag);
    failFrom = -1;
    *allocations = allocationCount;
    return outcome;
}

struct SmallRun {
    const char* name;
    const char* content;
};

// A triangle in the plane and a tetrahedron in space: small enough to fail
// every single allocation of a run in turn, and between them they take both
// vertex routines and every writer.
const SmallRun kSmallRuns[] = {
    {"Plane", "zonoid 0.5 2 3\n1.1 0.3\n2.2 0.1\n3 7\n"},
    {"Space", "zonoid 0.5 3 4\n0.1 0.2 0.3\n4.1 0.3 -0.2\n0.4 3.3 0.5\n0.7 0.6 2.9\n"},
};

class MemoryRunsOut : public ::testing::TestWithParam<SmallRun> {};

TEST_P(MemoryRunsOut, AtEveryAllocationOfARun) {
    // Keep the run's large blocks in the heap between runs instead of mapping
    // fresh pages for each of the many runs below.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    qtest::TempDir reference;
    { std::ofstream(reference.Prefix() + "data.dat") << GetParam().content; }
    long long total = 0;
    ASSERT_EQ(RunWithMemoryUntil(reference.Prefix(), -1, &total), QUORVEL_OK);
    const auto expected = FilesIn(reference.Prefix());
    ASSERT_GT(total, 0);

    for (long long k = 0; k < total; ++k) {
        qtest::TempDir dir;
        { std::ofstream(dir.Prefix() + "data.dat") << GetParam().content; }
        long long made = 0;
        const int outcome = RunWithMemoryUntil(dir.Prefix(), k, &made);
        EXPECT_EQ(outcome, QUORVEL_OUT_OF_MEMORY) << "allocations from " << k << " of " << total << " refused";
        if (outcome == QUORVEL_OK) {
            EXPECT_EQ(FilesIn(dir.Prefix()), expected) << k;
        }
    }

    // With enough memory the run is the same as without any limit.
    qtest::TempDir dir;
    { std::ofstream(dir.Prefix() + "data.dat") << GetParam().content; }
    long long made = 0;
    EXPECT_EQ(RunWithMemoryUntil(dir.Prefix(), total, &made), QUORVEL_OK);
    EXPECT_EQ(made, total);
    EXPECT_EQ(FilesIn(dir.Prefix()), expected);
}

INSTANTIATE_TEST_SUITE_P(Failure, MemoryRunsOut, ::testing::ValuesIn(kSmallRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
