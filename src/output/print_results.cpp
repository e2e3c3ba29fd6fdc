#include <string>
#include <vector>
#include "output/batched_text.h"
#include "output/number_format.h"
#include "output/selection.h"
#include "output/result_ag.h"
#include "quorvel/text_file.h"

namespace {

// Writes every item to the text of the full file and, for a selected facet,
// to the bound file's too.
class GroupWriter {
public:
    GroupWriter(std::string& all, std::string& bound) : all_(all), bound_(bound) {}
    void Select(bool selected) { selected_ = selected; }
    void Put(const char* text) {
        all_ += text;
        if (selected_) bound_ += text;
    }
    void PutCoordinate(float value) {
        const std::size_t from = all_.size();
        quorvel_output::AppendFixed3(all_, static_cast<double>(value));
        all_ += ';';
        if (selected_) bound_.append(all_, from, std::string::npos);
    }

private:
    std::string& all_;
    std::string& bound_;
    bool selected_ = false;
};

}  // namespace

void ResultAg::PrintResults(const char* dirPath, int flag) {
    using namespace quorvel_output;
    const auto all = OpenOutput(dirPath, "TRegion_vertices.dat");
    const auto bound = OpenOutput(dirPath, "TRegion_vertices_bound.dat");
    quorvel::detail::OutputFile* const files[] = {all.get(), bound.get()};

    // One group per facet: "( ", each vertex as "(x;y;z;) ", then " )" and an empty line.
    WriteInBatches(
        FacetCount(), 2, threads,
        [&](std::size_t begin, std::size_t end, std::vector<std::string>& texts) {
            GroupWriter out(texts[0], texts[1]);
            Facet scratch{kFace()};
            for (std::size_t i = begin; i < end; ++i) {
                const Facet& facet = FacetFor(i, scratch);
                out.Select(SelectedForBounds(facet.normal, flag));
                out.Put("( ");
                for (const ExtremePoint& vertex : facet.vertices) {
                    out.Put("(");
                    for (float c : vertex.coordinates) out.PutCoordinate(c);
                    out.Put(") ");
                }
                out.Put(" )\n\n");
            }
        },
        [&](std::size_t k, const std::string& text) {
            files[k]->write(text.data(), static_cast<std::streamsize>(text.size()));
        });

    const bool allOk = all->Close();
    const bool boundOk = bound->Close();
    if (!allOk || !boundOk) outputFailed = true;
}
