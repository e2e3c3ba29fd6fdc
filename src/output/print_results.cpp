#include <cstdio>
#include <string>
#include "output/numeric_locale.h"
#include "output/selection.h"
#include "driver/result_ag.h"

namespace {

// A buffered C text file that remembers whether anything went wrong. A file
// that could not be opened swallows its writes.
class CTextFile {
public:
    explicit CTextFile(const std::string& path) : file_(std::fopen(path.c_str(), "w")), ok_(file_ != nullptr) {}
    ~CTextFile() { Close(); }
    CTextFile(const CTextFile&) = delete;
    CTextFile& operator=(const CTextFile&) = delete;

    void Put(const char* text) {
        if (file_ != nullptr && std::fputs(text, file_) < 0) ok_ = false;
    }
    void PutCoordinate(float value) {
        if (file_ != nullptr && std::fprintf(file_, "%.3f;", static_cast<double>(value)) < 0) ok_ = false;
    }
    // Closes the file; true when it was opened and every write and the close succeeded.
    bool Close() {
        std::FILE* const file = file_;
        file_ = nullptr;
        if (file != nullptr && std::fclose(file) != 0) ok_ = false;
        return ok_;
    }

private:
    std::FILE* file_;
    bool ok_;
};

// Writes every item to the full file and, for a selected facet, to the bound file too.
class GroupWriter {
public:
    GroupWriter(CTextFile& all, CTextFile& bound) : all_(all), bound_(bound) {}
    void Select(bool selected) { selected_ = selected; }
    void Put(const char* text) {
        all_.Put(text);
        if (selected_) bound_.Put(text);
    }
    void PutCoordinate(float value) {
        all_.PutCoordinate(value);
        if (selected_) bound_.PutCoordinate(value);
    }

private:
    CTextFile& all_;
    CTextFile& bound_;
    bool selected_ = false;
};

}  // namespace

void ResultAg::PrintResults(const char* dirPath, int flag) {
    using namespace quorvel_output;
    const CNumericLocale numbersInC;
    CTextFile all(OutputPath(dirPath, "TRegion_vertices.dat"));
    CTextFile bound(OutputPath(dirPath, "TRegion_vertices_bound.dat"));
    GroupWriter out(all, bound);

    // One group per facet: "( ", each vertex as "(x;y;z;) ", then " )" and an empty line.
    for (const Facet& facet : facets) {
        out.Select(SelectedForBounds(facet.normal, flag));
        out.Put("( ");
        for (const ExtremePoint& vertex : facet.vertices) {
            out.Put("(");
            for (float c : vertex.coordinates) out.PutCoordinate(c);
            out.Put(") ");
        }
        out.Put(" )\n\n");
    }

    const bool allOk = all.Close();
    const bool boundOk = bound.Close();
    if (!allOk || !boundOk) outputFailed = true;
}
