#include "region_page.h"
#include "exit_status.h"
#include "quorvel/staged_files.h"
#include "region_view.h"

namespace quorvel_cli {

RegionPage::RegionPage(std::string path, int dimension, const std::string& shownInput) : path_(std::move(path)) {
    scene_.dimension = dimension;
    if (!path_.empty() && dimension != 2 && dimension != 3) {
        throw CliError(kExitUsage, "--html shows two- and three-dimensional data, and " + shownInput + " has " +
                                       std::to_string(dimension) + (dimension == 1 ? " column" : " columns") +
                                       "; leave out --html");
    }
}

void RegionPage::Add(const quorvel::Region& region, const RegionReport& entry, const std::string& label,
                     const std::string& detail) {
    if (path_.empty()) return;
    // Two-dimensional regions are drawn from the entry's polygon, which the caller must have
    // filled in before this call.
    scene_.regions.push_back(scene_.dimension == 2 ? ViewOfPolygon(entry.polygon, label, detail)
                                                   : ViewOfRegion(region, label, detail));
}

void RegionPage::Write(const std::string& title, const std::vector<std::string>& columns,
                       const std::vector<float>& points, quorvel::detail::StagedFiles& staged, CommandReport& report) {
    if (path_.empty()) return;
    scene_.title = title;
    if (static_cast<int>(columns.size()) == scene_.dimension) scene_.columns = columns;
    scene_.points = points;
    OrderOutermostFirst(scene_);
    WriteViewerPage(staged, path_, scene_);
    report.page = path_;
}

}  // namespace quorvel_cli
