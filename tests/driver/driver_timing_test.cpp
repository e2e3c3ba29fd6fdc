// The timing functions and the globals they write.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>
#include "quorvel/quorvel.h"
#include "quorvel/timing.h"
#include "driver/clock_milliseconds.h"

namespace {

std::vector<double> Timestamps() { return std::vector<double>(timestamps.begin(), timestamps.end()); }

TEST(Timing, StartTimingClearsTheMeasurements) {
    timestamps.assign({1.0, 2.0, 3.0});
    cumulcount = 5.0;
    const int before = ClockMilliseconds();
    StartTiming();
    const int after = ClockMilliseconds();
    EXPECT_TRUE(timestamps.empty());
    EXPECT_EQ(cumulcount, 0.0);
    EXPECT_LE(before, starttimer);
    EXPECT_LE(starttimer, after);
}

TEST(Timing, RecordTimePutsElapsedSecondsBeforeTheCumulativeCount) {
    StartTiming();
    cumulcount = 2.5;
    RecordTime();
    const int first = finishtimer;
    cumulcount = 0.75;
    RecordTime();
    const std::vector<double> t = Timestamps();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0], (finishtimer - starttimer) / 1000.0);
    EXPECT_EQ(t[1], 0.75);
    EXPECT_EQ(t[2], (first - starttimer) / 1000.0);
    EXPECT_EQ(t[3], 2.5);
    EXPECT_GE(finishtimer, first);
    EXPECT_GE(first, starttimer);
}

TEST(Timing, ElapsedIsFormedFromMillisecondReadings) {
    StartTiming();
    starttimer -= 1500;  // as if the measurement had started 1.5 s earlier
    RecordTime();
    ASSERT_EQ(timestamps.size(), 2u);
    EXPECT_GE(timestamps.front(), 1.5);
    EXPECT_EQ(timestamps.front(), (finishtimer - starttimer) / 1000.0);
}

TEST(Timing, StopAddsTheIntervalSinceResume) {
    StartTiming();
    ResumeCumulTime();
    resumecount -= 1200;
    StopCumulTime();
    const double firstInterval = (stopcount - resumecount) / 1000.0;
    EXPECT_GE(firstInterval, 1.2);
    EXPECT_EQ(cumulcount, firstInterval);

    ResumeCumulTime();
    resumecount -= 300;
    StopCumulTime();
    EXPECT_EQ(cumulcount, firstInterval + (stopcount - resumecount) / 1000.0);
    EXPECT_GE(cumulcount, 1.5);
}

TEST(Timing, StopWithoutResumeMeasuresFromTheLastReading) {
    // Without a ResumeCumulTime the interval starts at whatever resumecount
    // holds: 0 at load, so the whole clock reading is added.
    StartTiming();
    resumecount = 0;
    StopCumulTime();
    EXPECT_EQ(cumulcount, stopcount / 1000.0);
}

TEST(Timing, ClockReadingsDoNotRunBackwards) {
    const int a = ClockMilliseconds();
    volatile double sink = 0.0;
    for (int i = 0; i < 1000000; ++i) sink = sink + i;
    const int b = ClockMilliseconds();
    EXPECT_GE(a, 0);
    EXPECT_GE(b, a);
}

}  // namespace
