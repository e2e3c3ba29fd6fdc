#pragma once
// Temporary directories, hand-made result records and a comma-decimal
// locale for the writer tests.
#include <stdlib.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "geometry/facet.h"
#include "geometry/kface.h"
#include "output/result_ag.h"
#include "support/temp_dir.h"

namespace otest {

namespace fs = std::filesystem;

// A fresh directory, removed with everything in it at the end of the test,
// with the names the writer tests use.
class TempDir : public qtest::TempDir {
public:
    bool ok() const { return !Prefix().empty(); }
    // The directory string as the writers take it: with its trailing separator.
    std::string prefix() const { return Prefix(); }
    std::string file(const std::string& name) const { return Prefix() + name; }
};

// A case of the selection flag and the bound file it should leave.
struct FlagCase {
    int flag;
    std::string bound;
};

// Names the case in failure messages.
inline void PrintTo(const FlagCase& c, std::ostream* os) { *os << "flag " << c.flag; }

// The exact bytes of a file, or nothing when it does not exist.
inline std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline ExtremePoint Vertex(std::vector<float> coordinates) {
    const int d = static_cast<int>(coordinates.size());
    return ExtremePoint(d, std::move(coordinates));
}

inline Facet MakeFacet(std::vector<float> normal, float absoluteMember, std::vector<ExtremePoint> vertices = {},
                       bool polygonal = false) {
    kFace face;
    face.dimension = static_cast<int>(normal.size());
    face.normal = Vector(face.dimension);
    face.normal.coordinates = std::move(normal);
    Facet facet(face);
    facet.absoluteMember = absoluteMember;
    facet.vertices = std::move(vertices);
    facet.polygonal = polygonal;
    return facet;
}

// A result record of the given dimension holding these facets.
inline ResultAg MakeResult(int d, std::vector<Facet> facets, std::vector<Point> points = {}) {
    ResultAg result;
    result.centre = Point(d);
    result.facets = std::move(facets);
    result.points = std::move(points);
    return result;
}

inline void WriteAll(ResultAg& result, const std::string& dirPath, int flag) {
    result.PrintResultsHyperplanes(dirPath.c_str(), flag);
    result.PrintResults(dirPath.c_str(), flag);
    result.GLSceneToExport(dirPath.c_str(), flag);
}

// For its lifetime, a process locale whose decimal point is a comma, for the
// C functions (setlocale) and for C++ streams (the global locale). The C locale
// is compiled into a temporary directory when the system has none installed;
// active() is false when that is impossible here.
class CommaDecimalLocale {
public:
    CommaDecimalLocale() {
        struct CommaPoint : std::numpunct<char> {
            char do_decimal_point() const override { return ','; }
        };
        previousGlobal_ = std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
        previousNumeric_ = std::setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (TrySet(name)) return;
        }
        const std::string& compiled = CompiledLocales();
        if (compiled.empty()) return;
        setenv("LOCPATH", compiled.c_str(), 1);
        setLocPath_ = true;
        TrySet("de_DE.UTF-8");
    }
    ~CommaDecimalLocale() {
        std::setlocale(LC_NUMERIC, previousNumeric_.c_str());
        if (setLocPath_) unsetenv("LOCPATH");
        std::locale::global(previousGlobal_);
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return active_; }

private:
    bool TrySet(const char* name) {
        if (std::setlocale(LC_NUMERIC, name) == nullptr) return false;
        active_ = std::localeconv()->decimal_point[0] == ',';
        return active_;
    }

    // A directory holding a compiled de_DE.UTF-8, made once per test process;
    // empty when it cannot be made.
    static const std::string& CompiledLocales() {
        static TempDir dir;
        static const std::string path = [] {
            if (!dir.ok()) return std::string();
            const std::string target = dir.prefix() + "de_DE.UTF-8";
            const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
            // localedef may warn with a non-zero status and still write the locale.
            if (std::system(command.c_str()) != 0 && !fs::exists(target)) return std::string();
            return dir.prefix();
        }();
        return path;
    }

    std::locale previousGlobal_;
    std::string previousNumeric_;
    bool setLocPath_ = false;
    bool active_ = false;
};

}  // namespace otest
