#include <fstream>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>
#include "output/batched_text.h"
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

// A text stream that formats numbers as the files do.
std::ostringstream TextStream() {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    return text;
}

}  // namespace

void ResultAg::PrintResultsHyperplanes(const char* dirPath, int flag) {
    using namespace quorvel_output;
    std::ofstream vertexDump = OpenTextFile(OutputPath(dirPath, "tmp_vrtheap.dat"));
    std::ofstream hyperplanes = OpenTextFile(OutputPath(dirPath, "TRegion.dat"));
    std::ofstream bound = OpenTextFile(OutputPath(dirPath, "TRegion_bound.dat"));
    std::ofstream* const files[] = {&vertexDump, &hyperplanes, &bound};

    WriteInBatches(
        FacetCount(), 3, threads,
        [&](std::size_t begin, std::size_t end, std::vector<std::string>& texts) {
            std::ostringstream dumpText = TextStream();
            std::ostringstream hyperplaneText = TextStream();
            std::ostringstream boundText = TextStream();
            Facet scratch{kFace()};
            for (std::size_t i = begin; i < end; ++i) {
                const Facet& facet = FacetFor(i, scratch);
                // One line per vertex, a space after every coordinate.
                for (const ExtremePoint& vertex : facet.vertices) {
                    for (float c : vertex.coordinates) dumpText << static_cast<double>(c) << ' ';
                    dumpText << '\n';
                }
                WriteHyperplane(hyperplaneText, facet);
                if (SelectedForBounds(facet.normal, flag)) WriteHyperplane(boundText, facet);
            }
            texts[0] += dumpText.str();
            texts[1] += hyperplaneText.str();
            texts[2] += boundText.str();
        },
        [&](std::size_t k, const std::string& text) {
            files[k]->write(text.data(), static_cast<std::streamsize>(text.size()));
        });

    const bool vertexDumpOk = CloseCleanly(vertexDump);
    const bool hyperplanesOk = CloseCleanly(hyperplanes);
    const bool boundOk = CloseCleanly(bound);
    if (!vertexDumpOk || !hyperplanesOk || !boundOk) outputFailed = true;
}
