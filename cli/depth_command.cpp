#include "depth_command.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>
#include "exit_status.h"
#include "input_files.h"
#include "interrupt_guard.h"
#include "memory_size.h"
#include "notions.h"
#include "number_text.h"
#include "point_table.h"
#include "quorvel/depth.h"
#include "weights_file.h"

namespace quorvel_cli {

namespace {

PointTable ReadTable(const std::string& source, const TableOptions& options, const std::string& what) {
    if (source == "-") return ReadPointTable(std::cin, source, options);
    std::ifstream in = OpenInput(source, what);
    return ReadPointTable(in, source, options);
}

TableOptions TableOptionsOf(const DepthArguments& arguments) {
    return TableOptionsFrom(arguments.sep, arguments.decimal, arguments.columns, arguments.na);
}

// The shortest decimal that reads back as the value; NA for no value.
std::string ValueText(double value) {
    if (std::isnan(value)) return "NA";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

struct Request {
    PointTable data;
    PointTable points;
    bool pointsAreData = true;
    quorvel::DepthOptions options;
};

Request Prepare(const DepthArguments& arguments) {
    CheckNotion(arguments.notion);
    Request request;
    const bool general = UsesWeightFile(arguments.notion);
    if (general && arguments.weights.empty()) {
        throw CliError(kExitUsage, "--notion general takes its weights from a file: add --weights FILE");
    }
    if (!general && !arguments.weights.empty()) {
        throw CliError(kExitUsage, "--weights is used only with --notion general");
    }
    if (general && !arguments.alpha.empty()) {
        throw CliError(kExitUsage, "--notion general does not use alpha: its weights define one region");
    }
    if (!arguments.alpha.empty()) {
        float alpha = 0.0f;
        const NumberStatus status = ParseFloat(arguments.alpha, alpha);
        if (status != NumberStatus::kOk) {
            throw CliError(kExitUsage, "--alpha \"" + arguments.alpha + "\" " + DescribeNumberStatus(status) +
                                           "; expected one number such as 0.25");
        }
        if (!AlphaInDomain(arguments.notion, alpha)) {
            throw InputError(QUORVEL_ALPHA_OUT_OF_RANGE, "--alpha " + arguments.alpha +
                                                             " is outside the domain of --notion " + arguments.notion +
                                                             ": " + AlphaDomain(arguments.notion));
        }
        request.options.membership = true;
        request.options.alpha = alpha;
    }
    const TableOptions options = TableOptionsOf(arguments);
    request.data = ReadTable(arguments.data, options, "data file");
    if (request.data.RowCount() == 0) {
        throw InputError(QUORVEL_BAD_SIZE, DisplayName(arguments.data) + ": no data points");
    }
    if (!arguments.points.empty()) {
        request.pointsAreData = false;
        request.points = ReadTable(arguments.points, options, "points file");
        if (request.points.RowCount() == 0) {
            throw InputError(QUORVEL_BAD_SIZE, DisplayName(arguments.points) + ": no query points");
        }
        if (request.points.dimension != request.data.dimension) {
            throw InputError(QUORVEL_MALFORMED_CONTENT,
                             DisplayName(arguments.points) + ": " + std::to_string(request.points.dimension) +
                                 " coordinates per point, but the data " + DisplayName(arguments.data) + " have " +
                                 std::to_string(request.data.dimension));
        }
    }
    if (general) {
        std::ifstream in;
        if (arguments.weights != "-") in = OpenInput(arguments.weights, "weights file");
        std::istream& source = arguments.weights == "-" ? std::cin : in;
        request.options.weights = ReadWeights(source, arguments.weights, request.data.RowCount());
    }
    request.options.threads =
        arguments.threads == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : arguments.threads;
    if (!arguments.memoryLimit.empty()) request.options.memoryLimit = ParseMemorySize(arguments.memoryLimit);
    return request;
}

}  // namespace

int ComputeDepths(const DepthArguments& arguments) {
    const std::string prefix = "quorvel depth";
    try {
        Request request = Prepare(arguments);
        const PointTable& query = request.pointsAreData ? request.data : request.points;
        InterruptGuard guard;
        request.options.progress = [](std::size_t) { return InterruptGuard::Interrupted() ? 1 : 0; };
        const quorvel::DepthResult result = quorvel::Depth(
            query.coordinates.data(), static_cast<int>(query.RowCount()), request.data.coordinates.data(),
            static_cast<int>(request.data.RowCount()), request.data.dimension, arguments.notion, request.options);
        if (!result.Computed()) throw InputError(result.outcome, result.message);
        const bool membership = request.options.membership || UsesWeightFile(arguments.notion);
        const std::string column = membership ? "inside" : "depth";
        if (arguments.json) {
            nlohmann::json document;
            document["command"] = "depth";
            document["data"] = arguments.data;
            document["points"] = request.pointsAreData ? arguments.data : arguments.points;
            document["notion"] = arguments.notion;
            if (request.options.membership) document["alpha"] = request.options.alpha;
            document["outcome"] = {
                {"code", result.outcome}, {"name", OutcomeName(result.outcome)}, {"message", result.message}};
            nlohmann::json values = nlohmann::json::array();
            nlohmann::json upper = nlohmann::json::array();
            for (std::size_t i = 0; i < result.values.size(); ++i) {
                const double v = result.values[i];
                values.push_back(std::isnan(v) ? nlohmann::json(nullptr)
                                 : membership  ? nlohmann::json(static_cast<int>(v))
                                               : nlohmann::json(v));
                if (!membership)
                    upper.push_back(std::isnan(result.upper[i]) ? nlohmann::json(nullptr)
                                                                : nlohmann::json(result.upper[i]));
            }
            document[column] = values;
            if (!membership) document["upper"] = upper;
            std::cout << document.dump(2) << "\n";
        } else {
            std::string table = "point," + column + "\n";
            for (std::size_t i = 0; i < result.values.size(); ++i) {
                const double v = result.values[i];
                table += std::to_string(i + 1) + "," +
                         (membership && !std::isnan(v) ? std::to_string(static_cast<int>(v)) : ValueText(v)) + "\n";
            }
            std::cout << table;
        }
        std::cout.flush();
        for (const std::string& note : request.data.notes) std::cerr << prefix << ": note: " << note << "\n";
        if (result.outcome != QUORVEL_OK) {
            std::cerr << prefix << ": error: " << result.message << " Their rows read NA.\n";
            return ExitStatusOfOutcome(result.outcome);
        }
        return kExitSuccess;
    } catch (const CliError& e) {
        std::cerr << prefix << ": error: " << e.what() << "\n";
        return e.Status();
    } catch (const std::bad_alloc&) {
        std::cerr << prefix << ": error: memory ran out\n";
        return ExitStatusOfOutcome(QUORVEL_OUT_OF_MEMORY);
    }
}

}  // namespace quorvel_cli
