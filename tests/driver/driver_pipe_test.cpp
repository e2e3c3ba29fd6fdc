// Data files whose size cannot be known beforehand (a named pipe): read
// completely however many values they hold, with memory taken only as the
// values arrive, and refused cheaply when they hold less than they declare.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <thread>
#include "driver_test_files.h"
#include "driver/input_ag.h"
#include "quorvel/quorvel.h"

namespace {

using driver_test::ReadText;
using driver_test::ScratchDir;

// A writer on the other end of a named pipe: writes `text`, then, when
// `endless` is not empty, writes it over and over until the reader goes away.
class PipeWriter {
public:
    PipeWriter(const std::string& path, std::string text, std::string endless = "")
        : thread_([path, text = std::move(text), endless = std::move(endless)] {
              // A reader that closes early must give this thread an error,
              // not end the test program.
              sigset_t pipeSignal;
              sigemptyset(&pipeSignal);
              sigaddset(&pipeSignal, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
              const int fd = open(path.c_str(), O_WRONLY);
              if (fd < 0) return;
              bool open = WriteAll(fd, text);
              while (open && !endless.empty()) open = WriteAll(fd, endless);
              close(fd);
          }) {}
    ~PipeWriter() { thread_.join(); }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

private:
    static bool WriteAll(int fd, const std::string& text) {
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t got = write(fd, text.data() + written, text.size() - written);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            written += static_cast<std::size_t>(got);
        }
        return true;
    }

    std::thread thread_;
};

// n points of three coordinates: "i i+1 i+2" for point i.
std::string PointLines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    return text;
}

class PipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        ASSERT_EQ(mkfifo(dir_.file("data.dat").c_str(), 0600), 0);
    }
    std::string Fifo() const { return dir_.file("data.dat"); }

    ScratchDir dir_;
};

// More than the 65,536 values that any file is granted unchecked.
TEST_F(PipeTest, ManyValuesAreReadCompletely) {
    constexpr int kPoints = 33334;  // 100,002 values
    InputAg input;
    {
        PipeWriter writer(Fifo(), "zonoid 0.5 3 " + std::to_string(kPoints) + "\n" + PointLines(kPoints));
        EXPECT_EQ(input.Receive("data.dat", dir_.prefix().c_str()), 0);
    }
    EXPECT_TRUE(input.readStatus.Complete());
    ASSERT_EQ(input.points.size(), static_cast<std::size_t>(kPoints));
    EXPECT_EQ(input.points.back().coordinates, std::vector<float>({kPoints - 1, kPoints, kPoints + 1}));
}

// Counts far beyond what arrives: the values that came are kept, nothing of
// the declared size is allocated, and the file is refused.
TEST_F(PipeTest, DeclaredCountsBeyondTheDataAreRefusedWithoutAllocatingThem) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t points, weights;
    };
    const Case cases[] = {
        {"points", "zonoid 0.5 3 1000000000\n" + PointLines(3), 3, 0},
        {"weights", "general 0.5 3 1000000000\n0.5 0.5\n", 0, 2},
        {"one enormous point", "zonoid 0.5 2000000000 1\n1 2 3\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputAg input;
        {
            PipeWriter writer(Fifo(), c.text);
            EXPECT_EQ(input.Receive("data.dat", dir_.prefix().c_str()), -1);
        }
        EXPECT_TRUE(input.readStatus.countTooLarge);
        EXPECT_EQ(input.points.size(), c.points);
        EXPECT_EQ(input.weights.size(), c.weights);
        EXPECT_LE(input.points.capacity(), std::size_t{1} << 16);
        EXPECT_LE(input.weights.capacity(), std::size_t{1} << 16);
    }
}

// A pipe that delivers digits without end is refused once the token passes
// the bound; the writer then meets a closed pipe and stops.
TEST_F(PipeTest, EndlessDigitsAreRefusedAsMalformed) {
    std::string name = "data.dat", directory = dir_.prefix();
    char* namePointer = name.data();
    char* dirPointer = directory.data();
    int flag = 1;
    int outcome = -1;
    {
        PipeWriter writer(Fifo(), "zonoid 0.5 2 3\n1 2\n", std::string(65536, '7'));
        outcome = ComputeQuorvel(&namePointer, &dirPointer, &flag);
    }
    EXPECT_EQ(outcome, QUORVEL_MALFORMED_CONTENT);
    EXPECT_EQ(dir_.entries(), std::set<std::string>({"data.dat"}));
}

// The file entry point reads the pipe to its end and computes: alpha 1 gives
// the mean alone, and the scene's data-point file lists every point read.
TEST_F(PipeTest, TheEntryPointComputesFromAPipe) {
    constexpr int kPoints = 33334;
    std::string name = "data.dat", directory = dir_.prefix();
    char* namePointer = name.data();
    char* dirPointer = directory.data();
    int flag = 1;
    int outcome = -1;
    {
        PipeWriter writer(Fifo(), "zonoid 1 3 " + std::to_string(kPoints) + "\n" + PointLines(kPoints));
        outcome = ComputeQuorvel(&namePointer, &dirPointer, &flag);
    }
    EXPECT_EQ(outcome, QUORVEL_SINGLE_POINT);
    const std::string scene = ReadText(dir_.file("tmp_vis_dt.dat"));
    EXPECT_EQ(std::count(scene.begin(), scene.end(), '\n'), kPoints + 1);
}

}  // namespace
