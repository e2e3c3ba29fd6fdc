// Reentrancy of the in-memory interface: threads that compute different
// regions at the same time, while another thread runs the file entry point
// (which writes the process-wide point order and timing globals), get
// exactly the regions they get one after the other. Also built with
// ThreadSanitizer (quorvel_api_tsan), which fails on any data race.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "support/api_region_fixture.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "support/data_file.h"
#include "support/point_cloud.h"
#include "support/temp_dir.h"

namespace {

TEST(ApiConcurrency, SimultaneousRegionsEqualTheSequentialOnes) {
    const std::vector<qtest::DataSet> sets = {
        api_test::RandomData("zonoid", 0.3f, 3, 18, 501),
        api_test::RandomData("general", 1.0f, 4, 7, 502),
        api_test::RandomData("ECH*", 0.4f, 2, 25, 503),
        api_test::RandomData("geometrical", 0.8f, 3, 12, 504),
    };
    std::vector<quorvel::Region> sequential;
    for (const auto& data : sets) {
        sequential.push_back(api_test::Compute(data));
        ASSERT_EQ(sequential.back().outcome, QUORVEL_OK);
    }

    // The file entry point runs beside them on its own data.
    qtest::TempDir fileDir;
    ASSERT_TRUE(qtest::WriteDataFile(fileDir.Prefix() + "data.dat", api_test::RandomData("zonoid", 0.25f, 3, 20, 505)));

    constexpr int kRounds = 2;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<quorvel::Region> concurrent(sets.size());
        std::vector<std::size_t> progressCalls(sets.size(), 0);
        std::atomic<bool> go{false};
        int fileOutcome = -1;
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < sets.size(); ++i) {
            threads.emplace_back([&, i] {
                quorvel::RegionOptions options;
                options.progressInterval = 3;
                options.progress = [&progressCalls, i](std::size_t) {
                    ++progressCalls[i];
                    return 0;
                };
                while (!go.load()) std::this_thread::yield();
                concurrent[i] = api_test::Compute(sets[i], options);
            });
        }
        threads.emplace_back([&] {
            std::string name = "data.dat";
            std::string dir = fileDir.Prefix();
            char* nameArg = name.data();
            char* dirArg = dir.data();
            int flag = 1;
            while (!go.load()) std::this_thread::yield();
            fileOutcome = ComputeQuorvel(&nameArg, &dirArg, &flag);
        });
        go.store(true);
        for (std::thread& t : threads) t.join();

        EXPECT_EQ(fileOutcome, QUORVEL_OK);
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const std::string what = "round " + std::to_string(round) + ", set " + std::to_string(i);
            api_test::ExpectSameRegion(concurrent[i], sequential[i], what);
            EXPECT_EQ(progressCalls[i], sequential[i].FacetCount() / 3) << what;
        }
    }
}

}  // namespace
