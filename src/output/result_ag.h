#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "geometry/facet.h"
#include "quorvel/point.h"
#include "quorvel/text_file.h"
#include "quorvel/export.h"

// The results of a run and the writers of the result files.
class QUORVEL_API ResultAg {
public:
    std::vector<Facet> facets;
    // In place of `facets`, facets taken one at a time from elsewhere (a
    // region's arrays), so that the writers need no copy of a large region:
    // how many, and how to fill a facet with facet i (from any thread).
    std::size_t sourceCount = 0;
    std::function<void(std::size_t, Facet&)> loadFacet;
    std::vector<Point> points;
    Point centre{3};

    // Set by a writer when one of its files could not be created or written.
    bool outputFailed = false;

    // The threads that format the files' text (0 or 1: the calling thread);
    // the files are the same for any number.
    int threads = 0;

    // When set, each writer writes the file meant for a path (the directory
    // string and the file name) to the file this returns instead: the files
    // of a run are first written under temporary names.
    std::function<std::unique_ptr<quorvel::detail::OutputFile>(const std::string& path)> redirect;

    // "tmp_vrtheap.dat", "TRegion.dat", "TRegion_bound.dat".
    void PrintResultsHyperplanes(const char* dirPath, int flag);
    // "TRegion_vertices.dat", "TRegion_vertices_bound.dat".
    void PrintResults(const char* dirPath, int flag);
    // "tmp_vis_dt.dat", "tmp_vis_fc.dat", "tmp_vis_rg.dat", for 3D data only.
    void GLSceneToExport(const char* dirPath, int flag);

    std::size_t FacetCount() const { return loadFacet ? sourceCount : facets.size(); }
    // Facet i: the one in `facets`, or the one loaded into `scratch`.
    const Facet& FacetFor(std::size_t i, Facet& scratch) const {
        if (!loadFacet) return facets[i];
        loadFacet(i, scratch);
        return scratch;
    }

private:
    // The file a writer writes for the file `fileName`.
    std::unique_ptr<quorvel::detail::OutputFile> OpenOutput(const char* dirPath, const char* fileName) const;
};
