// Faults while the command writes: a full disk at each file, links planted
// at the files' names, signals in each phase, a kill while writing and two
// runs into one folder. Each leaves the folder holding the earlier set of
// files or the new one, changes nothing outside it, and says what happened.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kFirst = "x,y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n2.2,4.4\n";
const char* const kSecond = "x,y\n1.3,0.2\n5.2,1.5\n0.1,2.1\n2.9,1.7\n3.1,3.6\n1.2,4.9\n";

// Every file the region command can write: two alphas, the tables, the
// plot, the page and the --contains table, all under o/.
std::vector<std::string> EveryFile(const std::string& points) {
    return {"region", points,   "--notion", "zonoid", "--alpha",  "0.2,0.5",    "--format", "csv", "--out",
            "o",      "--plot", "o/p.svg",  "--html", "o/v.html", "--contains", points,     "-q"};
}

bool IsTemporary(const std::string& name) { return name.find(".~") != std::string::npos; }

// The files under a directory (relative path: bytes; a link: "-> target").
std::map<std::string, std::string> Snapshot(const std::string& directory) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(directory, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), directory).string();
        if (it->is_symlink()) {
            files[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_regular_file()) {
            files[name] = ReadFile(it->path().string());
        }
    }
    return files;
}

std::size_t Temporaries(const std::string& directory) {
    std::size_t count = 0;
    for (const auto& [name, bytes] : Snapshot(directory)) count += IsTemporary(name) ? 1 : 0;
    return count;
}

// What a run leaves besides its temporaries.
std::map<std::string, std::string> WithoutTemporaries(std::map<std::string, std::string> files) {
    for (auto it = files.begin(); it != files.end();) it = IsTemporary(it->first) ? files.erase(it) : std::next(it);
    return files;
}

// Holds the lock a commit into `directory` takes, so that a run started now
// stays in its writing phase until the lock is let go.
class HeldLock {
public:
    explicit HeldLock(const std::string& directory) : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(flock(fd_, LOCK_EX), 0);
    }
    ~HeldLock() { Release(); }
    void Release() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Waits until `count` temporaries are staged under `directory`.
bool AwaitTemporaries(const std::string& directory, std::size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (Clock::now() < deadline) {
        if (Temporaries(directory) >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class FaultTest : public CliTest {
protected:
    // The set of files a complete run of `points` leaves in o/.
    std::map<std::string, std::string> SetOf(const std::string& points) {
        fs::remove_all(Path("o"));
        const Invocation result = Run(EveryFile(points));
        EXPECT_EQ(result.status, 0) << result.err;
        return Snapshot(Path("o"));
    }

    void SetUp() override {
        CliTest::SetUp();
        Write("first.csv", kFirst);
        Write("second.csv", kSecond);
        second_ = SetOf("second.csv");
        first_ = SetOf("first.csv");  // o/ now holds the first set
    }

    std::map<std::string, std::string> first_, second_;
};

// A full disk at each file: with the file size limited below each size the
// new set has, the first file of that size fails, nothing of the run stays
// and the earlier set is untouched.
TEST_F(FaultTest, AFullDiskAtAnyFileLeavesTheEarlierSet) {
    std::set<std::size_t> sizes;
    for (const auto& [name, bytes] : second_) sizes.insert(bytes.size());
    ASSERT_GE(sizes.size(), 5u);
    for (const std::size_t size : sizes) {
        if (size == 0) continue;
        SCOPED_TRACE("files limited to " + std::to_string(size - 1) + " bytes");
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit limited = saved;
        limited.rlim_cur = size - 1;
        struct sigaction ignore {
        }, previous{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &previous);
        setrlimit(RLIMIT_FSIZE, &limited);
        const int pid = Start(EveryFile("second.csv"));
        setrlimit(RLIMIT_FSIZE, &saved);
        sigaction(SIGXFSZ, &previous, nullptr);
        EXPECT_EQ(Wait(pid), 19);
        // The limit cuts the command's stderr file too.
        const std::string err = Read(".stderr");
        if (size > 400) {
            EXPECT_NE(err.find("nothing was written"), std::string::npos) << err;
            EXPECT_NE(err.find("File too large"), std::string::npos) << err;
        }
        EXPECT_EQ(Snapshot(Path("o")), first_);
    }
}

// Links planted at every name of the set, to files outside the folder:
// the run replaces the links with its files and leaves their targets alone.
TEST_F(FaultTest, LinksPlantedAtTheNamesAreReplacedNotFollowed) {
    fs::create_directories(Path("outside"));
    for (const auto& [name, bytes] : second_) {
        const std::string target = Path("outside/" + fs::path(name).filename().string() + "." +
                                        std::to_string(std::hash<std::string>{}(name)));
        WriteFile(target, "keep");
        fs::remove(Path("o/" + name));
        fs::create_symlink(target, Path("o/" + name));
    }
    const std::map<std::string, std::string> outside = Snapshot(Path("outside"));
    const Invocation result = Run(EveryFile("second.csv"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(Snapshot(Path("o")), second_);
    EXPECT_EQ(Snapshot(Path("outside")), outside);
}

// SIGINT and SIGTERM while the files are written (the run holds its
// temporaries and waits for the folder's lock): the temporaries go, the
// earlier set stays; SIGINT exits with 20, SIGTERM ends the process by the
// signal once it has cleaned up. The same for quorvel run.
TEST_F(FaultTest, SignalsWhileWritingLeaveTheEarlierSet) {
    fs::create_directories(Path("d"));
    Write("d/data.dat", "zonoid 0.4 2 6\n0.3 0.1\n4.2 0.5\n0.7 3.1\n1.9 1.3\n3.3 2.6\n2.2 4.4\n");
    ASSERT_EQ(Run({"run", "d/data.dat", "-q"}).status, 0);
    const std::map<std::string, std::string> runFiles = Snapshot(Path("d"));
    Write("d/data.dat", "zonoid 0.2 2 6\n1.3 0.2\n5.2 1.5\n0.1 2.1\n2.9 1.7\n3.1 3.6\n1.2 4.9\n");
    const std::map<std::string, std::string> runBefore = Snapshot(Path("d"));
    ASSERT_NE(runFiles, runBefore);

    for (const int signal : {SIGINT, SIGTERM}) {
        for (const bool region : {true, false}) {
            SCOPED_TRACE(std::string(signal == SIGINT ? "SIGINT" : "SIGTERM") + (region ? ", region" : ", run"));
            const std::string folder = Path(region ? "o" : "d");
            const auto before = Snapshot(folder);
            HeldLock lock(folder);
            const int pid = Start(region ? EveryFile("second.csv") : std::vector<std::string>{"run", "d/data.dat"});
            // Every file staged: the run waits for the lock to move them.
            ASSERT_TRUE(AwaitTemporaries(folder, region ? 21 : 5)) << "the run did not reach its files";
            kill(pid, signal);
            EXPECT_EQ(Wait(pid), signal == SIGINT ? 20 : 128 + SIGTERM);
            const std::string err = Read(".stderr");
            EXPECT_NE(err.find("interrupted"), std::string::npos) << err;
            EXPECT_NE(err.find("nothing was written"), std::string::npos) << err;
            EXPECT_EQ(Snapshot(folder), before);
        }
    }
}

// SIGTERM while the region is computed stops it like SIGINT does.
TEST_F(FaultTest, SigtermWhileComputingLeavesTheEarlierSet) {
    Write("cloud.txt", LargeCloud());
    const int pid =
        Start({"region", "cloud.txt", "--notion", "zonoid", "--alpha", "0.3", "--out", "o", "--plot", "o/p.svg"});
    // The plot is refused for 3D data only once computed, so none is written;
    // the earlier set stays whatever the phase the signal meets.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    EXPECT_EQ(Wait(pid), 128 + SIGTERM);
    EXPECT_EQ(Snapshot(Path("o")), first_);
}

// A run killed while it writes leaves the earlier set and its temporaries,
// which the next run into the folder removes.
TEST_F(FaultTest, AKilledRunLeavesTemporariesThatTheNextRunRemoves) {
    {
        HeldLock lock(Path("o"));
        const int pid = Start(EveryFile("second.csv"));
        ASSERT_TRUE(AwaitTemporaries(Path("o"), 2));
        kill(pid, SIGKILL);
        EXPECT_EQ(Wait(pid), 128 + SIGKILL);
    }
    const auto left = Snapshot(Path("o"));
    EXPECT_GT(Temporaries(Path("o")), 0u);
    EXPECT_EQ(WithoutTemporaries(left), first_);
    const Invocation next = Run(EveryFile("second.csv"));
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(Snapshot(Path("o")), second_);
}

// Two runs into one folder at once: the second waits for the first, and the
// folder ends with every file of one of them.
TEST_F(FaultTest, TwoRunsIntoOneFolderDoNotInterleave) {
    HeldLock lock(Path("o"));
    const int first = Start(EveryFile("first.csv"));
    const int second = Start(EveryFile("second.csv"));
    // Each run stages 21 files: five and four tables for each alpha, the plot, the page and the contains table.
    ASSERT_TRUE(AwaitTemporaries(Path("o"), 2 * 21));
    lock.Release();
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    const auto result = Snapshot(Path("o"));
    EXPECT_TRUE(result == first_ || result == second_);
}

// A reading that never ends (a pipe with no writer yet) is ended by SIGINT
// before anything is written.
TEST_F(FaultTest, SigintWhileReadingLeavesTheEarlierSet) {
    ASSERT_EQ(mkfifo(Path("fifo.csv").c_str(), 0600), 0);
    const int pid = Start(EveryFile("fifo.csv"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 128 + SIGINT);
    EXPECT_EQ(Snapshot(Path("o")), first_);
}

}  // namespace
}  // namespace cli_test
