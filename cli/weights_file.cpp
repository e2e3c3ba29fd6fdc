#include "weights_file.h"

#include "exit_status.h"
#include "shown_text.h"
#include "number_text.h"
#include "point_table.h"
#include "quorvel/outcome.h"

namespace quorvel_cli {

std::vector<float> ReadWeights(std::istream& in, const std::string& sourceName, std::size_t pointCount) {
    const std::string name = DisplayName(sourceName);
    std::vector<float> weights;
    std::string line;
    std::size_t lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const auto comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::size_t i = 0;
        while (i < line.size()) {
            const auto start = line.find_first_not_of(" \t\r\f\v,", i);
            if (start == std::string::npos) break;
            const auto end = line.find_first_of(" \t\r\f\v,", start);
            const std::string token = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            i = end == std::string::npos ? line.size() : end;
            float weight = 0.0f;
            const NumberStatus status = ParseFloat(token, weight);
            if (status != NumberStatus::kOk) {
                throw InputError(QUORVEL_MALFORMED_CONTENT, name + ":" + std::to_string(lineNumber) + ": " +
                                                                Quote(token) + " " + DescribeNumberStatus(status) +
                                                                "; expected weight " +
                                                                std::to_string(weights.size() + 1));
            }
            weights.push_back(weight);
        }
    }
    if (in.bad()) throw InputError(QUORVEL_FILE_UNREADABLE, name + ": read error");
    if (weights.size() != pointCount) {
        throw InputError(QUORVEL_WEIGHT_COUNT, name + ": " + std::to_string(weights.size()) + " weights for " +
                                                   std::to_string(pointCount) +
                                                   " points; give one weight per point, in the order of the points");
    }
    return weights;
}

}  // namespace quorvel_cli
