// The table of weight notions that the front ends read: its names in order,
// the exact match of a word, and the domain of alpha of each notion, also
// for words that are no notion.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "quorvel/notions.h"

namespace {

TEST(NotionTable, AreTheFiveKeywordsInOrder) {
    const std::vector<std::string> expected = {"zonoid", "ECH", "ECH*", "geometrical", "general"};
    ASSERT_EQ(QuorvelNotionCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(QuorvelNotionName(i), expected[i]);
        EXPECT_EQ(QuorvelNotionIndex(expected[i].c_str()), static_cast<int>(i));
    }
    EXPECT_EQ(QuorvelNotionName(expected.size()), nullptr);
    for (const char* word : {"Zonoid", "ech", "ECH**", "", "zonoid "}) EXPECT_EQ(QuorvelNotionIndex(word), -1) << word;
    EXPECT_EQ(QuorvelNotionIndex(nullptr), -1);
}

TEST(NotionTable, AlphaDomains) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* notion;
        float alpha;
        bool inside;
    };
    const Case cases[] = {{"zonoid", 1.0f, true},         {"zonoid", 0.0f, false},       {"zonoid", 1e-30f, true},
                          {"ECH", 1.0000001f, false},     {"ECH*", 1.0f, true},          {"ECH*", -0.5f, false},
                          {"geometrical", 1.0f, false},   {"geometrical", 0.999f, true}, {"geometrical", 0.0f, false},
                          {"general", 150.0f, true},      {"general", kNaN, true},       {"zonoid", kNaN, false},
                          {"Zonoid", 1.0f, true},         {"Zonoid", 1.5f, false},       {nullptr, 0.5f, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(QuorvelAlphaInDomain(c.notion, c.alpha), c.inside ? 1 : 0)
            << (c.notion ? c.notion : "NULL") << " " << c.alpha;
    }
    // A word that is no notion gets the domain of "zonoid", as the data file
    // gives it the "zonoid" weights.
    EXPECT_EQ(QuorvelNotionAlphaDomain("zonoids"), QUORVEL_ALPHA_UP_TO_ONE);
    EXPECT_EQ(std::string(QuorvelAlphaDomainText(QuorvelNotionAlphaDomain("ECH*"))), "0 < alpha <= 1");
    EXPECT_EQ(std::string(QuorvelAlphaDomainText(QuorvelNotionAlphaDomain("geometrical"))), "0 < alpha < 1");
    EXPECT_EQ(std::string(QuorvelAlphaDomainText(QuorvelNotionAlphaDomain("general"))),
              "any number (alpha is not used)");
    EXPECT_EQ(QuorvelAlphaDomainText(-1), nullptr);
}

}  // namespace
