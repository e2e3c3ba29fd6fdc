#include "plot_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include "exit_status.h"
#include "quorvel/outcome.h"

namespace quorvel_cli {

namespace fs = std::filesystem;

void CheckPlotPath(const std::string& path, const std::string& outputDirectory) {
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".svg") {
        throw CliError(kExitUsage, "--plot " + path +
                                       ": the plot is an SVG drawing, and its file name must end in "
                                       ".svg" +
                                       (extension.empty() ? std::string() : " (not " + extension + ")"));
    }
    const fs::path parent = fs::path(path).parent_path();
    // With an error code, is_directory returns false instead of throwing, so an unreadable parent
    // gets the message below.
    std::error_code error;
    // Appending an empty component gives both paths a trailing slash, so "out", "out/" and "./out"
    // compare equal. The comparison is textual.
    const bool intoOutput = !outputDirectory.empty() && !parent.empty() &&
                            (parent / "").lexically_normal() == (fs::path(outputDirectory) / "").lexically_normal();
    if (!parent.empty() && !intoOutput && !fs::is_directory(parent, error)) {
        throw InputError(QUORVEL_OUTPUT_FAILED, "--plot " + path + ": the directory " + parent.string() +
                                                    " does not exist (a plot does not create it)");
    }
    if (fs::is_directory(path, error)) {
        throw InputError(QUORVEL_OUTPUT_FAILED, "--plot " + path + ": it is a directory");
    }
}

}  // namespace quorvel_cli
