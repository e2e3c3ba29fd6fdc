/*
 * Reads a region back from its two text files, strictly: the first malformed piece ends the
 * reading with false and a message that says where it is. ReadRegionFiles drives the other two
 * readers, then pairs facets and vertex groups by position, so it checks that both files have the
 * same number of entries and that each vertex has d coordinates. Both readers load the whole file
 * first and parse it from memory.
 */
#include "support/result_files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qtest {

namespace {

bool ReadWhole(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // Binary mode keeps the bytes as they are, so the offsets in the messages of ReadVertexGroups
    // are byte positions in the file. An empty file gives an empty text and still counts as read.
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// Numbers as the writers print them, "nan" and "inf" included.
bool ParseNumber(const std::string& token, double* value) {
    char* end = nullptr;
    *value = std::strtod(token.c_str(), &end);
    // The whole token must be used up: "1.5x" stops at the x and is refused. std::strtod skips
    // leading white space, so a space before a number is accepted but one after it is not.
    return !token.empty() && end == token.c_str() + token.size();
}

}  // namespace

bool ReadHyperplaneFile(const std::string& path, int d, std::vector<RegionFacet>* facets, std::string* error) {
    std::string text;
    if (!ReadWhole(path, &text)) {
        *error = "cannot open " + path;
        return false;
    }
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // The list is cleared only once the file could be read. After a bad line it holds the facets
    // of the lines before it.
    facets->clear();
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream tokens(line);
        std::vector<double> numbers;
        std::string token;
        while (tokens >> token) {
            double x = 0.0;
            if (!ParseNumber(token, &x)) {
                *error = path + " line " + std::to_string(lineNumber) + ": not a number: " + token;
                return false;
            }
            numbers.push_back(x);
        }
        // A blank line has 0 numbers and is refused as well. With d = 3 each line needs exactly 4.
        if (numbers.size() != static_cast<std::size_t>(d) + 1) {
            *error = path + " line " + std::to_string(lineNumber) + ": " + std::to_string(numbers.size()) +
                     " numbers, expected " + std::to_string(d + 1);
            return false;
        }
        RegionFacet facet;
        facet.normal.assign(numbers.begin(), numbers.end() - 1);
        facet.constant = numbers.back();
        facets->push_back(std::move(facet));
    }
    return true;
}

bool ReadVertexGroups(const std::string& path, std::vector<std::vector<Coordinates>>* groups, std::string* error) {
    std::string text;
    if (!ReadWhole(path, &text)) {
        *error = "cannot open " + path;
        return false;
    }
    groups->clear();
    // This one cursor is shared by both lambdas and the loops, so fail reports the place that
    // parsing has reached.
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t')) ++i;
    };
    auto fail = [&](const std::string& what) {
        *error = path + " at offset " + std::to_string(i) + ": " + what;
        return false;
    };
    for (skipSpace(); i < text.size(); skipSpace()) {
        if (text[i] != '(') return fail("expected the opening of a group");
        ++i;
        std::vector<Coordinates> group;
        for (;;) {
            skipSpace();
            if (i >= text.size()) return fail("the file ends inside a group");
            // A vertex's own closing bracket is passed over together with the vertex, so one met
            // here ends the group.
            if (text[i] == ')') {
                ++i;
                break;
            }
            if (text[i] != '(') return fail("expected a vertex or the end of the group");
            const std::size_t close = text.find(')', i);
            if (close == std::string::npos) return fail("a vertex is not closed");
            Coordinates vertex;
            std::size_t start = i + 1;
            // For "(1.5;-2;)" the passes take 1.5 and -2 and leave start at the closing bracket. A
            // semicolon of a later vertex lies beyond close, and npos is larger than any position,
            // so both end the loop.
            for (std::size_t semicolon = text.find(';', start); semicolon < close; semicolon = text.find(';', start)) {
                double x = 0.0;
                if (!ParseNumber(text.substr(start, semicolon - start), &x))
                    return fail("a coordinate is not a number");
                vertex.push_back(x);
                start = semicolon + 1;
            }
            // "(1.5;-2)" leaves start at the -2 and is refused here.
            if (start != close) return fail("a coordinate is not followed by a semicolon");
            group.push_back(std::move(vertex));
            i = close + 1;
        }
        groups->push_back(std::move(group));
    }
    return true;
}

bool ReadRegionFiles(const std::string& dir, int d, Region* region, std::string* error) {
    // The result is built in a local object and moved out at the very end, so a failure leaves the
    // caller's region untouched. The files carry no outcome, so that field stays 0.
    Region read;
    read.dimension = d;
    if (!ReadHyperplaneFile(dir + "TRegion.dat", d, &read.facets, error)) return false;
    std::vector<std::vector<Coordinates>> groups;
    if (!ReadVertexGroups(dir + "TRegion_vertices.dat", &groups, error)) return false;
    if (groups.size() != read.facets.size()) {
        *error = "TRegion.dat has " + std::to_string(read.facets.size()) + " facets, TRegion_vertices.dat " +
                 std::to_string(groups.size()) + " groups";
        return false;
    }
    for (std::size_t f = 0; f < groups.size(); ++f) {
        for (const auto& v : groups[f])
            if (v.size() != static_cast<std::size_t>(d)) {
                *error =
                    "facet " + std::to_string(f) + " has a vertex with " + std::to_string(v.size()) + " coordinates";
                return false;
            }
        read.facets[f].vertices = std::move(groups[f]);
    }
    *region = std::move(read);
    return true;
}

}  // namespace qtest
