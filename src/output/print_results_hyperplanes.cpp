#include <string>
#include <vector>
#include "output/batched_text.h"
#include "output/number_format.h"
#include "output/selection.h"
#include "quorvel/text_file.h"
#include "output/result_ag.h"

namespace {

// One hyperplane line: every normal coordinate followed by a space, then the
// constant term. (The files are staged and named once complete, so their
// lines are not flushed one by one: a flush per line made a system call each.)
void WriteHyperplane(std::string& out, const Facet& facet) {
    for (float c : facet.normal.coordinates) {
        quorvel_output::AppendGeneral(out, static_cast<double>(c));
        out += ' ';
    }
    quorvel_output::AppendGeneral(out, static_cast<double>(facet.absoluteMember));
    out += '\n';
}

}  // namespace

void ResultAg::PrintResultsHyperplanes(const char* dirPath, int flag) {
    using namespace quorvel_output;
    const auto vertexDump = OpenOutput(dirPath, "tmp_vrtheap.dat");
    const auto hyperplanes = OpenOutput(dirPath, "TRegion.dat");
    const auto bound = OpenOutput(dirPath, "TRegion_bound.dat");
    quorvel::detail::OutputFile* const files[] = {vertexDump.get(), hyperplanes.get(), bound.get()};

    WriteInBatches(
        FacetCount(), 3, threads,
        [&](std::size_t begin, std::size_t end, std::vector<std::string>& texts) {
            Facet scratch{kFace()};
            for (std::size_t i = begin; i < end; ++i) {
                const Facet& facet = FacetFor(i, scratch);
                // One line per vertex, a space after every coordinate.
                for (const ExtremePoint& vertex : facet.vertices) {
                    for (float c : vertex.coordinates) {
                        AppendGeneral(texts[0], static_cast<double>(c));
                        texts[0] += ' ';
                    }
                    texts[0] += '\n';
                }
                WriteHyperplane(texts[1], facet);
                if (SelectedForBounds(facet.normal, flag)) WriteHyperplane(texts[2], facet);
            }
        },
        [&](std::size_t k, const std::string& text) {
            files[k]->write(text.data(), static_cast<std::streamsize>(text.size()));
        });

    const bool vertexDumpOk = vertexDump->Close();
    const bool hyperplanesOk = hyperplanes->Close();
    const bool boundOk = bound->Close();
    if (!vertexDumpOk || !hyperplanesOk || !boundOk) outputFailed = true;
}
