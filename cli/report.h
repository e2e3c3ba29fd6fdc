#pragma once
// What a command did, for the summary on stdout: the computed regions, the
// files written and how the command ended.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quorvel_cli {

struct RegionReport {
    std::string notion;
    float alpha = 1.0f;
    long long pointCount = 0;
    int dimension = 0;
    int outcome = -1;
    std::string failure;  // for a region that failed: what went wrong
    std::size_t facets = 0;
    std::size_t vertices = 0;          // listed facet by facet, as the vertex files hold them
    std::size_t distinctVertices = 0;  // each corner once
    std::vector<float> weights;        // as the library used them, by position
    double firstFacetSeconds = 0.0;    // from the start of the walk to its first facet
    double walkSeconds = 0.0;          // from the start of the walk to its end
    std::string clock;                 // "processor" or "wall": what the two times measure
    std::string directory;             // where the result files are
    std::vector<std::string> files;    // names of the files written, inside `directory`
    bool measured = false;             // whether volume and barycenter were computed
    double volume = 0.0;               // the region's d-dimensional volume
    std::vector<double> barycenter;    // of the region as a solid
    // For the plot of two-dimensional data: the corners of the region in
    // order around it (one corner for a region that is a single point).
    std::vector<std::array<double, 2>> polygon;
};

struct CommandReport {
    std::string command;  // "run" or "region"
    std::string input;
    std::vector<RegionReport> regions;
    int outcome = -1;  // the library's outcome that ended the command; -1 when it did not get that far
    int exitStatus = 0;
    std::string error;  // what went wrong, empty on success
    std::string plot;   // the SVG file written, if any
    std::string page;   // the viewer page written, if any
    std::vector<std::string> notes;
    // --contains: the CSV of which points lie in which region, and the file
    // it went to (empty: it goes to stdout, and the summary to stderr).
    std::string containsCsv;
    std::string containsFile;
    bool tablesOnStdout = false;  // --out -: the region's table went to stdout, the summary goes to stderr
};

}  // namespace quorvel_cli
