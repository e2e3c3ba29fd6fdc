#include <fstream>
#include <ostream>
#include "output/selection.h"
#include "output/text_file.h"
#include "driver/result_ag.h"

namespace {

// One hyperplane line: every normal coordinate followed by a space, then the
// constant term. (The files are staged and named once complete, so their
// lines are not flushed one by one: a flush per line made a system call each.)
void WriteHyperplane(std::ostream& out, const Facet& facet) {
    for (float c : facet.normal.coordinates) out << static_cast<double>(c) << ' ';
    out << static_cast<double>(facet.absoluteMember) << '\n';
}

}  // namespace

void ResultAg::PrintResultsHyperplanes(const char* dirPath, int flag) {
    using namespace quorvel_output;
    std::ofstream vertexDump = OpenTextFile(OutputPath(dirPath, "tmp_vrtheap.dat"));
    std::ofstream hyperplanes = OpenTextFile(OutputPath(dirPath, "TRegion.dat"));
    std::ofstream bound = OpenTextFile(OutputPath(dirPath, "TRegion_bound.dat"));

    for (const Facet& facet : facets) {
        const bool selected = SelectedForBounds(facet.normal, flag);

        // One line per vertex, a space after every coordinate.
        for (const ExtremePoint& vertex : facet.vertices) {
            for (float c : vertex.coordinates) vertexDump << static_cast<double>(c) << ' ';
            vertexDump << '\n';
        }

        WriteHyperplane(hyperplanes, facet);
        if (selected) WriteHyperplane(bound, facet);
    }

    const bool vertexDumpOk = CloseCleanly(vertexDump);
    const bool hyperplanesOk = CloseCleanly(hyperplanes);
    const bool boundOk = CloseCleanly(bound);
    if (!vertexDumpOk || !hyperplanesOk || !boundOk) outputFailed = true;
}
