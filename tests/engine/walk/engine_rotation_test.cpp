// Rotation direction: a unit vector orthogonal to the normal and to the
// differences of tied points, with a positive last coordinate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>
#include "engine/setup/process_ag.h"
#include "support/engine_region.h"
#include "support/support_function.h"

namespace {

using qtest::Dot;

kFace FaceWithNormal(std::vector<float> normal, int n) {
    kFace f;
    f.dimension = static_cast<int>(normal.size());
    f.normal = Vector(f.dimension);
    f.normal.coordinates = std::move(normal);
    for (int i = 0; i < n; ++i) f.order.push_back(i);
    return f;
}

TEST(EngineRotation, WithoutTiesTheDirectionTurnsTowardsTheLastAxis) {
    struct Case {
        std::vector<float> normal;
        std::vector<float> expected;
    };
    // Before scaling the direction is (-n_last / n_0, 0, ..., 0, 1).
    const std::vector<Case> cases = {
        {{0.6f, 0.8f}, {-0.8f, 0.6f}},
        {{0.6f, 0.0f, 0.8f}, {-0.8f, 0.0f, 0.6f}},
    };
    for (const Case& c : cases) {
        const int d = static_cast<int>(c.normal.size());
        SCOPED_TRACE(d);
        qtest::PointList points;
        for (int i = 0; i < 3; ++i)
            points.push_back(std::vector<float>(static_cast<std::size_t>(d), static_cast<float>(i)));
        const ProcessAg engine("zonoid", 0.5f, d, 3, qtest::ToLibraryPoints(points), {}, /*useGlobals=*/false);
        const Vector r = engine.FindRotDirection(FaceWithNormal(c.normal, 3));
        ASSERT_EQ(r.dimension, d);
        ASSERT_EQ(r.coordinates.size(), c.expected.size());
        for (int k = 0; k < d; ++k) EXPECT_NEAR(r.coordinates[k], c.expected[k], 1e-6) << k;
    }
}

TEST(EngineRotation, DirectionKeepsTheTieOfAGroup) {
    // Sorted points (0,0,0), (1,2,0), (5,0,1), (0,0,9); positions 0 and 1
    // tied, so the definition vector is (1,2,0). The normal (2,-1,3)/sqrt(14)
    // is orthogonal to it. The direction orthogonal to both is their cross
    // product (6,-3,-5), turned to a positive last coordinate.
    const ProcessAg engine("zonoid", 0.5f, 3, 4, qtest::ToLibraryPoints({{5, 0, 1}, {0, 0, 0}, {0, 0, 9}, {1, 2, 0}}),
                           {},
                           /*useGlobals=*/false);
    const float s = static_cast<float>(1.0 / std::sqrt(14.0));
    kFace face = FaceWithNormal({2 * s, -1 * s, 3 * s}, 4);
    face.removedDofCount = 1;
    face.groupStarts = {0};
    face.groupSizes = {2};
    const kFace before = face;

    const Vector r = engine.FindRotDirection(face);
    ASSERT_EQ(r.dimension, 3);
    const std::vector<float> definition = {1, 2, 0};
    EXPECT_NEAR(Dot(r.coordinates, definition), 0.0, 1e-6);
    EXPECT_NEAR(Dot(r.coordinates, face.normal.coordinates), 0.0, 1e-6);
    EXPECT_NEAR(Dot(r.coordinates, r.coordinates), 1.0, 1e-6);
    const double scale = 1.0 / std::sqrt(70.0);
    EXPECT_NEAR(r.coordinates[0], -6 * scale, 1e-6);
    EXPECT_NEAR(r.coordinates[1], 3 * scale, 1e-6);
    EXPECT_NEAR(r.coordinates[2], 5 * scale, 1e-6);
    // The face is left as it was.
    EXPECT_EQ(face.normal.coordinates, before.normal.coordinates);
    EXPECT_EQ(face.groupStarts, before.groupStarts);
}

TEST(EngineRotation, DefinitionVectorsFollowTheTieGroups) {
    // d = 3, a group of three at positions 1-3: two definition vectors, the
    // third row empty. Sorted points have sums 0, 1, 3, 6, 10.
    const ProcessAg engine("zonoid", 0.5f, 3, 5,
                           qtest::ToLibraryPoints({{0, 0, 10}, {0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}}), {},
                           /*useGlobals=*/false);
    kFace face = FaceWithNormal({1, 0, 0}, 5);
    face.order = {0, 3, 1, 2, 4};  // positions 1-3 hold (1,2,3), (1,0,0), (1,2,0)
    face.removedDofCount = 2;
    face.groupStarts = {1};
    face.groupSizes = {3};
    const std::vector<std::vector<float>> rows = engine.GetDefVectors_kFace(face);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::vector<float>{0, -2, -3}));
    EXPECT_EQ(rows[1], (std::vector<float>{0, 2, 0}));
    EXPECT_TRUE(rows[2].empty());
}

// The rotation direction as the system of definition vectors, normal and
// unit rows, solved by kFace::SolveLinearSystem and normalised, built with
// the nested rows of GetDefVectors_kFace.
Vector ReferenceRotation(const ProcessAg& engine, const kFace& f) {
    const int d = engine.dimension;
    const int k = f.removedDofCount;
    std::vector<std::vector<float>> M = engine.GetDefVectors_kFace(f);
    if (k < d) M[static_cast<std::size_t>(k)] = f.normal.coordinates;
    for (int i = k + 1; i < d; ++i) {
        M[static_cast<std::size_t>(i)].assign(static_cast<std::size_t>(d), 0.0f);
        M[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0f;
    }
    for (std::vector<float>& row : M) row.resize(static_cast<std::size_t>(d), 0.0f);
    std::vector<float> b(static_cast<std::size_t>(d), 0.0f);
    b[static_cast<std::size_t>(d - 1)] = 1.0f;
    Vector r(d);
    r.coordinates = f.SolveLinearSystem(std::move(M), std::move(b));
    Normalize(r);
    return r;
}

// The rotation in reused room (FindRotDirection and FindRotDirectionInto)
// gives that system's bits, also for faces whose tie count and removed
// degrees of freedom disagree, with tiny pivots that force a row exchange,
// with a short normal, and with room left from another face.
TEST(EngineRotation, RotationMatchesTheNestedSystemBitForBit) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    int compared = 0;
    for (int d = 1; d <= 5; ++d) {
        const int n = 12;
        qtest::PointList points(n, std::vector<float>(static_cast<std::size_t>(d)));
        for (auto& p : points) {
            for (float& x : p) x = u(rng);
        }
        // Two points that differ in the first coordinate only: a pivot of 0.
        points[1] = points[0];
        points[1][static_cast<std::size_t>(d - 1)] += 1.0f;
        const ProcessAg engine("zonoid", 0.5f, d, n, qtest::ToLibraryPoints(points), {}, /*useGlobals=*/false);
        Vector into(0);
        std::vector<float> matrix;
        for (int trial = 0; trial < 200; ++trial) {
            std::vector<float> normal(static_cast<std::size_t>(d));
            for (float& x : normal) x = u(rng);
            if (trial % 17 == 0 && d > 1) normal.pop_back();
            kFace face = FaceWithNormal(normal, n);
            face.dimension = d;
            std::shuffle(face.order.begin(), face.order.end(), rng);
            if (trial % 5 == 0) std::swap(face.order[0], face.order[static_cast<std::size_t>(rng() % n)]);
            int start = 0;
            const int groups = static_cast<int>(rng() % 3);
            for (int g = 0; g < groups && start + 2 <= n; ++g) {
                const int size = 2 + static_cast<int>(rng() % 3);
                if (start + size > n) break;
                face.groupStarts.push_back(start);
                face.groupSizes.push_back(size);
                start += size + static_cast<int>(rng() % 2);
            }
            face.removedDofCount = static_cast<int>(rng() % static_cast<unsigned>(d + 1));
            const Vector expected = ReferenceRotation(engine, face);
            engine.FindRotDirectionInto(face, into, matrix);
            for (const Vector& got : {into, engine.FindRotDirection(face)}) {
                ASSERT_EQ(got.dimension, expected.dimension);
                ASSERT_EQ(got.coordinates.size(), expected.coordinates.size());
                for (std::size_t k = 0; k < expected.coordinates.size(); ++k) {
                    const float a = got.coordinates[k];
                    const float b = expected.coordinates[k];
                    ASSERT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)))
                        << "d " << d << " trial " << trial << " coordinate " << k << ": " << a << " vs " << b;
                }
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 1000);
}

}  // namespace
