// The result files of a write appear together or not at all, two writes at
// the same time never share a temporary name, and a write killed at any
// point leaves one set once the next write into the folder has run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "support/api_region_fixture.h"
#include "quorvel/stage_region.h"
#include "quorvel/quorvel_region.h"
#include "quorvel/region.h"
#include "support/data_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kSceneRegionFiles{
    "tmp_vrtheap.dat", "TRegion.dat",    "TRegion_bound.dat", "TRegion_vertices.dat", "TRegion_vertices_bound.dat",
    "tmp_vis_dt.dat",  "tmp_vis_fc.dat", "tmp_vis_rg.dat"};

std::set<std::string> Entries(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename().string());
    return names;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The regular files of a directory with their bytes.
std::map<std::string, std::string> Contents(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadText(entry.path().string());
    }
    return files;
}

// The three-dimensional example at the given alpha: eight result files.
quorvel::Region ExampleRegion(float alpha) {
    qtest::DataSet data;
    EXPECT_TRUE(qtest::ReadDataFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/zonoid_3d.dat", &data));
    data.alpha = alpha;
    return api_test::Compute(data);
}

// The third file of a write (after the vertex dump and the hyperplanes) is
// blocked by a directory of its name: the write fails and leaves nothing of
// its own, neither result files nor temporaries, and the files of an earlier
// write stay byte for byte.
TEST(AllOrNothing, ABlockedThirdFileLeavesNoFileOfTheWrite) {
    const quorvel::Region earlier = ExampleRegion(0.3f);
    const quorvel::Region later = ExampleRegion(0.5f);
    ASSERT_EQ(earlier.outcome, QUORVEL_OK);
    ASSERT_EQ(later.outcome, QUORVEL_OK);

    for (const bool withEarlierFiles : {false, true}) {
        SCOPED_TRACE(withEarlierFiles ? "over an earlier write" : "into an empty directory");
        qtest::TempDir dir;
        if (withEarlierFiles) {
            ASSERT_EQ(quorvel::WriteRegionFiles(earlier, dir.Prefix(), 1), QUORVEL_OK);
            ASSERT_EQ(Entries(dir.Prefix()), kSceneRegionFiles);
            fs::remove(dir.Prefix() + "TRegion_bound.dat");
        }
        ASSERT_TRUE(fs::create_directory(dir.Prefix() + "TRegion_bound.dat"));
        const std::map<std::string, std::string> before = Contents(dir.Prefix());

        EXPECT_EQ(quorvel::WriteRegionFiles(later, dir.Prefix(), 1), QUORVEL_OUTPUT_FAILED);

        std::set<std::string> expected = withEarlierFiles ? kSceneRegionFiles : std::set<std::string>{};
        expected.insert("TRegion_bound.dat");
        EXPECT_EQ(Entries(dir.Prefix()), expected);
        EXPECT_TRUE(Contents(dir.Prefix()) == before) << "an earlier file changed";
        EXPECT_TRUE(fs::is_empty(dir.Prefix() + "TRegion_bound.dat"));
    }
}

// A prefix whose third file name is one character too long for the file
// system, the first two still short enough: nothing is written, through the
// C++ and the C interface alike.
TEST(AllOrNothing, ANameTooLongForTheThirdFileLeavesNothing) {
    const quorvel::Region region = ExampleRegion(0.3f);
    ASSERT_EQ(region.outcome, QUORVEL_OK);
    qtest::TempDir dir;
    const long nameMax = pathconf(dir.Prefix().c_str(), _PC_NAME_MAX);
    if (nameMax <= 0 || nameMax > 1000) GTEST_SKIP() << "no bound on the length of a file name here";
    const std::string prefix = dir.Prefix() + std::string(static_cast<std::size_t>(nameMax) + 1 - 17, 'p');
    ASSERT_LE((prefix + "tmp_vrtheap.dat").size() - dir.Prefix().size(), static_cast<std::size_t>(nameMax));
    ASSERT_GT((prefix + "TRegion_bound.dat").size() - dir.Prefix().size(), static_cast<std::size_t>(nameMax));

    EXPECT_EQ(quorvel::WriteRegionFiles(region, prefix, 1), QUORVEL_OUTPUT_FAILED);
    EXPECT_TRUE(fs::is_empty(dir.Prefix()));

    QuorvelRegion* handle = nullptr;
    const std::vector<float> points = region.sortedPoints;
    QuorvelComputeRegion(points.data(), static_cast<int>(region.PointCount()), 3, "zonoid", 0.3f, nullptr, 0, nullptr,
                         nullptr, 0, &handle);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(QuorvelWriteRegionFiles(handle, prefix.c_str(), 1), QUORVEL_OUTPUT_FAILED);
    QuorvelReleaseRegion(handle);
    EXPECT_TRUE(fs::is_empty(dir.Prefix()));
}

// Writes at the same time, several into one directory and one into a
// directory of its own, all succeed and leave exactly the files of a single
// write: a temporary name shared by two of them would make one rename fail.
TEST(AllOrNothing, SimultaneousWritesUseTheirOwnTemporaries) {
    const quorvel::Region region = ExampleRegion(0.3f);
    ASSERT_EQ(region.outcome, QUORVEL_OK);
    qtest::TempDir reference;
    ASSERT_EQ(quorvel::WriteRegionFiles(region, reference.Prefix(), 1), QUORVEL_OK);
    const std::map<std::string, std::string> expected = Contents(reference.Prefix());

    qtest::TempDir shared, own;
    constexpr int kRounds = 15;
    std::vector<int> failures(4, 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        const std::string prefix = t == 3 ? own.Prefix() : shared.Prefix();
        writers.emplace_back([&region, &failures, prefix, t] {
            for (int round = 0; round < kRounds; ++round) {
                if (quorvel::WriteRegionFiles(region, prefix, 1) != QUORVEL_OK) ++failures[t];
            }
        });
    }
    for (std::thread& writer : writers) writer.join();

    EXPECT_EQ(failures, std::vector<int>(4, 0));
    EXPECT_TRUE(Contents(shared.Prefix()) == expected);
    EXPECT_EQ(Entries(shared.Prefix()), kSceneRegionFiles);
    EXPECT_TRUE(Contents(own.Prefix()) == expected);
    EXPECT_EQ(Entries(own.Prefix()), kSceneRegionFiles);
}

// A process killed while it writes a region's files, at each of the moves
// that give them their names, or before: the folder then holds the earlier
// set or the new one, and the next commit into it leaves exactly one set
// and no temporary, journal or second name.
// Stages the region's files into `directory` in a child process and kills it
// with SIGKILL before move `killAt` (or, for -1, before the commit begins).
void WriteAndDie(const quorvel::Region& region, const std::string& directory, int killAt) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        quorvel::detail::StagedFiles staged;
        staged.SetBeforeMove([killAt](std::size_t k) {
            if (static_cast<int>(k) == killAt) raise(SIGKILL);
        });
        if (quorvel::detail::StageRegionFiles(region, directory, 1, 0, staged) != QUORVEL_OK) _exit(3);
        if (killAt < 0) raise(SIGKILL);
        staged.Commit();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// What the next commit into the folder does first: a commit of a file of
// its own.
void CommitAnotherFile(const std::string& directory) {
    quorvel::detail::StagedFiles staged;
    auto file = staged.Stage(directory + "other.txt");
    *file << "other\n";
    ASSERT_TRUE(file->Close());
    ASSERT_TRUE(staged.Commit());
}

TEST(CrashSafety, AKillAtAnyMoveLeavesOneSetOnceTheNextCommitRan) {
    const quorvel::Region earlier = ExampleRegion(0.3f);
    const quorvel::Region later = ExampleRegion(0.5f);
    qtest::TempDir reference;
    ASSERT_EQ(quorvel::WriteRegionFiles(earlier, reference.Prefix(), 1), QUORVEL_OK);
    const auto oldSet = Contents(reference.Prefix());
    ASSERT_EQ(quorvel::WriteRegionFiles(later, reference.Prefix(), 1), QUORVEL_OK);
    const auto newSet = Contents(reference.Prefix());
    ASSERT_EQ(oldSet.size(), 8u);
    ASSERT_NE(oldSet, newSet);

    for (int killAt = -1; killAt < static_cast<int>(newSet.size()); ++killAt) {
        SCOPED_TRACE("killed before move " + std::to_string(killAt));
        qtest::TempDir dir;
        ASSERT_EQ(quorvel::WriteRegionFiles(earlier, dir.Prefix(), 1), QUORVEL_OK);
        WriteAndDie(later, dir.Prefix(), killAt);
        // Killed before its journal, the run leaves the earlier files as they were.
        if (killAt < 0) {
            std::map<std::string, std::string> named;
            for (const auto& [name, bytes] : Contents(dir.Prefix())) {
                if (name.find(".~") == std::string::npos) named[name] = bytes;
            }
            EXPECT_EQ(named, oldSet);
        }
        CommitAnotherFile(dir.Prefix());
        auto expected = killAt < 0 ? oldSet : newSet;
        expected["other.txt"] = "other\n";
        EXPECT_EQ(Contents(dir.Prefix()), expected);
    }
}

// A link put in place of a temporary after it was made (a racer that
// watches the folder) is never written through, and is not moved into the
// set: the commit fails and the link's target stays as it was.
TEST(AllOrNothing, ATemporaryReplacedByALinkIsNotCommitted) {
    qtest::TempDir dir;
    qtest::TempDir outside;
    const std::string target = outside.Prefix() + "target.txt";
    std::ofstream(target) << "keep";
    quorvel::detail::StagedFiles staged;
    auto file = staged.Stage(dir.Prefix() + "TRegion.dat");
    std::string temporary;
    for (const auto& entry : fs::directory_iterator(dir.Prefix())) temporary = entry.path().string();
    ASSERT_NE(temporary.find("TRegion.dat.~"), std::string::npos) << temporary;
    fs::remove(temporary);
    fs::create_symlink(target, temporary);
    *file << "new content\n";
    ASSERT_TRUE(file->Close());
    EXPECT_FALSE(staged.Commit());
    EXPECT_NE(staged.Failure().find("replaced by another file"), std::string::npos) << staged.Failure();
    EXPECT_FALSE(fs::exists(dir.Prefix() + "TRegion.dat"));
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
}

}  // namespace
