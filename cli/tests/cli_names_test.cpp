// Names are bytes: file, folder and column names that are not UTF-8 go
// through every command and its JSON summary; tokens in errors are bounded
// and never carry control bytes; a page name of any legal length works.
#include <nlohmann/json.hpp>
#include <filesystem>
#include "cli_harness.h"

namespace cli_test {
namespace {

namespace fs = std::filesystem;

const std::string kLatin1 = "caf\xe9";  // "café" in Latin-1: not UTF-8

TEST_F(CliTest, NamesThatAreNotUtf8GoThroughEveryCommandWithJson) {
    Write(kLatin1 + ".csv", kLatin1 + ",y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n");
    fs::create_directories(Path(kLatin1 + "_run"));
    Write(kLatin1 + "_run/" + kLatin1 + ".dat", "zonoid 0.4 2 5\n0.3 0.1\n4.2 0.5\n0.7 3.1\n1.9 1.3\n3.3 2.6\n");
    const std::vector<std::vector<std::string>> commands{
        {"region", kLatin1 + ".csv", "--notion", "zonoid", "--alpha", "0.4", "--out", "o_" + kLatin1, "--format",
         "json", "--json"},
        {"region", kLatin1 + ".csv", "--notion", "zonoid", "--alpha", "0.2,0.4", "--out", "o2", "--format", "csv",
         "--html", kLatin1 + ".html", "--plot", kLatin1 + ".svg", "--json"},
        {"run", kLatin1 + "_run/" + kLatin1 + ".dat", "--json"},
        {"view", "o_" + kLatin1, "--json"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Invocation result = Run(args);
        EXPECT_EQ(result.status, 0) << result.err;
        const nlohmann::json summary = nlohmann::json::parse(result.out, nullptr, false);
        ASSERT_FALSE(summary.is_discarded()) << result.out;
        EXPECT_TRUE(summary["error"].is_null()) << result.out;
        if (args[0] != "view") {
            EXPECT_EQ(summary["outcome"]["name"].get<std::string>().rfind("QUORVEL_OK", 0), 0u) << result.out;
        }
        // The bytes that are not UTF-8 are replaced, the rest kept.
        EXPECT_NE(result.out.find("caf\xef\xbf\xbd"), std::string::npos) << result.out;
    }
    const nlohmann::json document = nlohmann::json::parse(Read("o_" + kLatin1 + "/region.json"));
    EXPECT_EQ(document["columns"][0], "caf\xef\xbf\xbd");
    EXPECT_TRUE(fs::exists(Path(kLatin1 + ".html")));
    EXPECT_TRUE(fs::exists(Path(kLatin1 + ".svg")));
    // A failure reports its error in the same document.
    const Invocation missing = Run({"region", kLatin1 + "-none.csv", "--notion", "zonoid", "--alpha", "0.4", "--json"});
    EXPECT_EQ(missing.status, 11);
    EXPECT_FALSE(nlohmann::json::parse(missing.out, nullptr, false).is_discarded()) << missing.out;
}

// A huge field and control bytes are echoed bounded and escaped.
TEST_F(CliTest, ErrorsQuoteTokensBoundedAndWithoutControlBytes) {
    Write("wide.csv", "x,y\n1,2\n3," + std::string(1 << 20, '7') + "x\n5,6\n");
    const Invocation wide = Run({"region", "wide.csv", "--notion", "zonoid", "--alpha", "0.4"});
    EXPECT_EQ(wide.status, 12) << wide.err.substr(0, 300);
    EXPECT_LT(wide.err.size(), 1000u);
    EXPECT_NE(wide.err.find("(cut; 1048577 characters)"), std::string::npos) << wide.err;

    Write("d.dat", "zonoid 0.4 2 3\n1 2\n3 \x1b[2J\n4 5\n");
    const Invocation escape = Run({"run", "d.dat"});
    EXPECT_EQ(escape.status, 12) << escape.err;
    EXPECT_EQ(escape.err.find('\x1b'), std::string::npos) << escape.err;
    EXPECT_NE(escape.err.find("\"\\x1b[2J\""), std::string::npos) << escape.err;
}

// Page names up to the longest a file system takes (255 bytes) work: the
// temporary beside them is shortened to fit.
TEST_F(CliTest, APageNameOfTheLongestLegalLengthIsWritten) {
    Write("p.csv", "x,y\n0.3,0.1\n4.2,0.5\n0.7,3.1\n1.9,1.3\n3.3,2.6\n");
    for (const std::size_t length : {254u, 255u}) {
        const std::string name = std::string(length - 5, 'p') + ".html";
        const Invocation result =
            Run({"region", "p.csv", "--notion", "zonoid", "--alpha", "0.4", "--out", "o", "--html", name, "-q"});
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_TRUE(fs::is_regular_file(Path(name))) << length;
    }
    std::size_t temporaries = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        temporaries += entry.path().filename().string().find(".~") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(temporaries, 0u);
}

}  // namespace
}  // namespace cli_test
