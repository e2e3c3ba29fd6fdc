/*
 * Turns a DataSet into data file text and back. WriteDataFile saves what FormatDataFile builds,
 * and ReadDataFile expects the fields in that same order, so a change of layout has to be made in
 * both.
 */
#include "support/data_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qtest {

namespace {

// The shortest "%.Ng" form (N from 6 up to 9) that reads back as the same
// float; nine significant digits always do.
std::string Number(float x) {
    char buffer[40];
    // 0.3f already reads back from "0.3" at six digits, while the float nearest 1/3 needs eight,
    // "0.33333334".
    for (int digits = 6; digits < 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(x));
        if (std::strtof(buffer, nullptr) == x) return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(x));
    return buffer;
}

}  // namespace

DataSet SmallZonoidCloud() {
    DataSet data;
    data.notion = "zonoid";
    data.alpha = 0.3f;
    data.dimension = 3;
    data.points = RandomCloud(401, 20, 3);
    return data;
}

std::string FormatDataFile(const DataSet& data) {
    std::string text = data.notion + "\n" + Number(data.alpha) + " " + std::to_string(data.dimension) + " " +
                       std::to_string(data.points.size()) + "\n";
    if (data.notion == "general") {
        // The number of weights is not written. The reader expects as many as there are points, so
        // the two counts must agree.
        for (std::size_t i = 0; i < data.weights.size(); ++i) text += (i ? " " : "") + Number(data.weights[i]);
        text += "\n";
    }
    for (const auto& point : data.points) {
        for (std::size_t j = 0; j < point.size(); ++j) text += (j ? " " : "") + Number(point[j]);
        text += "\n";
    }
    return text;
}

bool WriteDataFile(const std::string& path, const DataSet& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << FormatDataFile(data);
    // Closing flushes the buffer, so a write error that shows up only then still reaches the
    // returned state.
    out.close();
    return static_cast<bool>(out);
}

bool ReadDataFile(const std::string& path, DataSet* data) {
    std::ifstream in(path);
    if (!in) return false;
    // Parsing fills a local set, so *data stays untouched whenever the function returns false.
    DataSet read;
    int n = 0;
    if (!(in >> read.notion >> read.alpha >> read.dimension >> n) || n < 0 || read.dimension < 0) return false;
    if (read.notion == "general") {
        read.weights.resize(static_cast<std::size_t>(n));
        for (float& w : read.weights)
            if (!(in >> w)) return false;
    }
    read.points.assign(static_cast<std::size_t>(n), std::vector<float>(static_cast<std::size_t>(read.dimension)));
    for (auto& point : read.points)
        for (float& x : point)
            if (!(in >> x)) return false;
    *data = std::move(read);
    return true;
}

}  // namespace qtest
