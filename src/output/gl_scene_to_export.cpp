#include <cstddef>
#include <string>
#include <vector>
#include "output/batched_text.h"
#include "output/number_format.h"
#include "output/selection.h"
#include "quorvel/text_file.h"
#include "output/result_ag.h"

namespace {

// One scene line: the first three coordinates, single spaces. The
// records of a run always hold three; a shorter hand-made one is padded with
// zeros rather than read past its end.
void WriteSceneLine(std::string& out, const std::vector<float>& coordinates) {
    for (std::size_t j = 0; j < 3; ++j) {
        if (j > 0) out += ' ';
        quorvel_output::AppendGeneral(out, j < coordinates.size() ? static_cast<double>(coordinates[j]) : 0.0);
    }
    out += '\n';
}

void WriteTriangle(std::string& out, const std::vector<ExtremePoint>& c, std::size_t i, std::size_t j, std::size_t k) {
    WriteSceneLine(out, c[i].coordinates);
    WriteSceneLine(out, c[j].coordinates);
    WriteSceneLine(out, c[k].coordinates);
}

}  // namespace

void ResultAg::GLSceneToExport(const char* dirPath, int flag) {
    using namespace quorvel_output;
    // The scene exists for three-dimensional data only; other files of these
    // names are left as they are.
    if (centre.coordinates.size() != 3) return;

    bool ok = true;

    const auto dataPoints = OpenOutput(dirPath, "tmp_vis_dt.dat");
    {
        std::string text = "0 0 0\n";
        for (const Point& p : points) WriteSceneLine(text, p.coordinates);
        dataPoints->write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ok = dataPoints->Close() && ok;

    // Triangles: those of the three-cornered facets first, then the fans of
    // the polygonal ones (four or six corners from the walk, any number
    // from merged pieces). Their corners are listed in order
    // around the boundary, so these triangles tile the polygon.
    const auto triangles = OpenOutput(dirPath, "tmp_vis_fc.dat");
    const auto writeTo = [](quorvel::detail::OutputFile& file) {
        return [&file](std::size_t, const std::string& text) {
            file.write(text.data(), static_cast<std::streamsize>(text.size()));
        };
    };
    // Each facet's lines of a pass, formatted into batches of text.
    const auto facetLines = [&](const auto& lines) {
        return [&](std::size_t begin, std::size_t end, std::vector<std::string>& texts) {
            Facet scratch{kFace()};
            for (std::size_t i = begin; i < end; ++i) lines(texts[0], FacetFor(i, scratch));
        };
    };
    WriteInBatches(FacetCount(), 1, threads, facetLines([&](std::string& out, const Facet& facet) {
                       if (facet.polygonal || !AdmittedToScene(facet.normal, flag)) return;
                       if (facet.vertices.size() >= 3) WriteTriangle(out, facet.vertices, 0, 1, 2);
                   }),
                   writeTo(*triangles));
    WriteInBatches(FacetCount(), 1, threads, facetLines([&](std::string& out, const Facet& facet) {
                       if (!facet.polygonal || !AdmittedToScene(facet.normal, flag)) return;
                       const std::vector<ExtremePoint>& c = facet.vertices;
                       if (c.size() == 6) {
                           WriteTriangle(out, c, 0, 1, 2);
                           WriteTriangle(out, c, 2, 3, 4);
                           WriteTriangle(out, c, 0, 5, 4);
                           WriteTriangle(out, c, 2, 0, 4);
                       } else if (c.size() == 4) {
                           WriteTriangle(out, c, 0, 1, 2);
                           WriteTriangle(out, c, 2, 3, 0);
                       } else if (c.size() >= 5) {
                           // A facet merged from pieces in one plane can have any number
                           // of corners: a fan from its first corner tiles it.
                           for (std::size_t k = 1; k + 1 < c.size(); ++k) WriteTriangle(out, c, 0, k, k + 1);
                       }
                   }),
                   writeTo(*triangles));
    ok = triangles->Close() && ok;

    // Every facet's closed outline, one segment per pair of neighbouring corners.
    const auto outlines = OpenOutput(dirPath, "tmp_vis_rg.dat");
    WriteInBatches(FacetCount(), 1, threads, facetLines([&](std::string& out, const Facet& facet) {
                       const std::vector<ExtremePoint>& c = facet.vertices;
                       if (c.empty()) return;
                       for (std::size_t i = 0; i + 1 < c.size(); ++i) {
                           WriteSceneLine(out, c[i].coordinates);
                           WriteSceneLine(out, c[i + 1].coordinates);
                       }
                       WriteSceneLine(out, c.back().coordinates);
                       WriteSceneLine(out, c.front().coordinates);
                   }),
                   writeTo(*outlines));
    ok = outlines->Close() && ok;

    if (!ok) outputFailed = true;
}
