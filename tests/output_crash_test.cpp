// A process killed while it writes a region's files, at each of the moves
// that give them their names, or before: the folder then holds the earlier
// set or the new one, and the next commit into it leaves exactly one set
// and no temporary, journal or second name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include "api_region_fixture.h"
#include "output/stage_region.h"
#include "quorvel/region.h"
#include "support/data_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> Contents(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(directory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

quorvel::Region ExampleRegion(float alpha) {
    qtest::DataSet data;
    EXPECT_TRUE(qtest::ReadDataFile(std::string(QUORVEL_SOURCE_DIR) + "/examples/zonoid_3d.dat", &data));
    data.alpha = alpha;
    return api_test::Compute(data);
}

// Stages the region's files into `directory` in a child process and kills it
// with SIGKILL before move `killAt` (or, for -1, before the commit begins).
void WriteAndDie(const quorvel::Region& region, const std::string& directory, int killAt) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        quorvel_output::StagedFiles staged;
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
    quorvel_output::StagedFiles staged;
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

}  // namespace
