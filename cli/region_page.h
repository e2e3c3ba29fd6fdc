#pragma once
// The viewer page of `quorvel region --html`: collects the regions as they
// are computed and writes the page once all are done.
#include <cstddef>
#include <string>
#include <vector>
#include "quorvel/region.h"
#include "report.h"
#include "viewer_page.h"

namespace quorvel_cli {

class RegionPage {
public:
    // No page when `path` is empty. Throws CliError for data of other than
    // two or three dimensions.
    RegionPage(std::string path, int dimension, const std::string& shownInput);
    void Add(const quorvel::Region& region, const RegionReport& entry, const std::string& label,
             const std::string& detail);
    // Stages the page among the command's files.
    void Write(const std::string& title, const std::vector<std::string>& columns, const std::vector<float>& points,
               quorvel::detail::StagedFiles& staged, CommandReport& report);

private:
    std::string path_;
    ViewScene scene_;
};

}  // namespace quorvel_cli
