// The extension module quorvel._core: the in-memory interface of the library
// for Python. Computations run with the GIL released; the progress callback
// takes the GIL back to look for pending signals (Ctrl-C) and to call the
// caller's own progress function, and stops the walk when either raises.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <Python.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "released_gil.h"

#include "quorvel/notions.h"
#include "quorvel/outcome.h"
#include "quorvel/quorvel.h"
#include "quorvel/region.h"
#include "quorvel/region_measures.h"

namespace py = pybind11;

namespace {

using quorvel_python::Finalizing;
using quorvel_python::ReleasedGil;
using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// A Python exception caught on the computing thread, kept until the GIL is
// held again on the calling thread and it can be raised there.
class PendingError {
public:
    // Copying is deleted because the three pointers are owned references; a second owner would
    // drop each of them twice.
    PendingError() = default;
    PendingError(const PendingError&) = delete;
    PendingError& operator=(const PendingError&) = delete;
    // References still held here belong to an error that was fetched but not raised, for example
    // when ComputeRegion itself throws. Dropping them needs the GIL, so it is taken first;
    // acquiring is harmless if the thread already holds it. Value and traceback may be null, hence
    // the X forms.
    ~PendingError() {
        if (type_ != nullptr) {
            py::gil_scoped_acquire gil;
            Py_XDECREF(type_);
            Py_XDECREF(value_);
            Py_XDECREF(traceback_);
        }
    }
    // Takes the error indicator of the interpreter; call with the GIL held.
    void Fetch() {
        // The first error wins: once one is kept, a later call leaves it in place. PyErr_Fetch
        // clears the interpreter's indicator and hands its references to this object.
        if (type_ == nullptr) PyErr_Fetch(&type_, &value_, &traceback_);
    }
    bool Set() const { return type_ != nullptr; }
    // Raises the kept error; call with the GIL held.
    [[noreturn]] void Raise() {
        // PyErr_Restore takes over the references, so the fields are nulled before the throw;
        // otherwise the destructor would release them again during unwinding. error_already_set
        // then picks the error up from the indicator, and pybind11 raises it in Python with its
        // original type and traceback.
        PyErr_Restore(type_, value_, traceback_);
        type_ = value_ = traceback_ = nullptr;
        throw py::error_already_set();
    }

private:
    // A non-null type marks a kept error; Set, Fetch and the destructor all test this field alone.
    PyObject* type_ = nullptr;
    PyObject* value_ = nullptr;
    PyObject* traceback_ = nullptr;
};

// Copies row-after-row values into a new (rows, columns) array. The byte count comes from the
// vector, so rows * columns must equal values.size(): 4 facets in 3D need 12 normals. An empty
// vector skips the memcpy, as its data pointer may be null, and still yields an array of the
// requested shape.
py::array_t<float> FloatCopy(const std::vector<float>& values, std::size_t rows, std::size_t columns) {
    py::array_t<float> out({rows, columns});
    if (!values.empty()) std::memcpy(out.mutable_data(), values.data(), values.size() * sizeof(float));
    return out;
}

py::array_t<float> FloatVector(const std::vector<float>& values) {
    py::array_t<float> out(values.size());
    if (!values.empty()) std::memcpy(out.mutable_data(), values.data(), values.size() * sizeof(float));
    return out;
}

// The c_style flag makes the elements contiguous, so one pointer range covers them whatever the
// number of axes; a (4, 3) array becomes 12 values, row after row.
template <typename T>
std::vector<T> VectorOf(const py::array_t<T, py::array::c_style | py::array::forcecast>& array) {
    return std::vector<T>(array.data(), array.data() + array.size());
}

// The region's whole state, for pickling (process pools, cluster workers).
py::tuple StateOf(const quorvel::Region& r) {
    py::array_t<std::uint64_t> starts(r.vertexStarts.size());
    for (std::size_t i = 0; i < r.vertexStarts.size(); ++i) starts.mutable_data()[i] = r.vertexStarts[i];
    py::array_t<std::uint8_t> polygonal(r.polygonal.size());
    if (!r.polygonal.empty()) std::memcpy(polygonal.mutable_data(), r.polygonal.data(), r.polygonal.size());
    py::array_t<std::uint64_t> keys(r.vertexKeys.size());
    if (!r.vertexKeys.empty()) std::memcpy(keys.mutable_data(), r.vertexKeys.data(), r.vertexKeys.size() * 8);
    return py::make_tuple(2, r.outcome, r.message, r.dimension, FloatVector(r.normals), FloatVector(r.constants),
                          polygonal, starts, FloatVector(r.vertices), FloatVector(r.sortedPoints), FloatVector(r.mean),
                          r.firstFacetSeconds, r.walkSeconds, keys);
}

quorvel::Region RegionOfState(const py::tuple& state) {
    // Version 1 had no vertex keys: its corners are then told by their coordinates.
    const int version = state.size() > 0 ? state[0].cast<int>() : 0;
    if (!((version == 1 && state.size() == 13) || (version == 2 && state.size() == 14)))
        throw std::runtime_error("unknown state of a quorvel region");
    quorvel::Region r;
    r.outcome = state[1].cast<int>();
    r.message = state[2].cast<std::string>();
    r.dimension = state[3].cast<int>();
    r.normals = VectorOf(state[4].cast<FloatArray>());
    r.constants = VectorOf(state[5].cast<FloatArray>());
    const auto polygonal = state[6].cast<py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>>();
    r.polygonal.assign(polygonal.data(), polygonal.data() + polygonal.size());
    const auto starts = state[7].cast<py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>>();
    r.vertexStarts.assign(starts.data(), starts.data() + starts.size());
    for (std::size_t i = 0; i < r.vertexStarts.size(); ++i) {
        if ((i == 0 && r.vertexStarts[0] != 0) || (i > 0 && r.vertexStarts[i] < r.vertexStarts[i - 1])) {
            throw std::runtime_error("the vertex starts of a quorvel region's state are not in order from 0");
        }
    }
    r.vertices = VectorOf(state[8].cast<FloatArray>());
    r.sortedPoints = VectorOf(state[9].cast<FloatArray>());
    r.mean = VectorOf(state[10].cast<FloatArray>());
    r.firstFacetSeconds = state[11].cast<double>();
    r.walkSeconds = state[12].cast<double>();
    if (version == 2) {
        const auto keys = state[13].cast<py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>>();
        r.vertexKeys.assign(keys.data(), keys.data() + keys.size());
    }
    const std::size_t facets = r.constants.size();
    const auto d = static_cast<std::size_t>(r.dimension < 0 ? 0 : r.dimension);
    const bool fits =
        r.normals.size() == facets * d && r.polygonal.size() == facets &&
        (facets == 0 ? r.vertexStarts.empty() || r.vertexStarts.size() == 1
                     : r.vertexStarts.size() == facets + 1 && r.vertexStarts.back() * d == r.vertices.size()) &&
        (d == 0 || r.sortedPoints.size() % d == 0) && (r.vertexKeys.empty() || r.vertexKeys.size() * d == r.vertices.size());
    if (!fits) throw std::runtime_error("the arrays of a quorvel region's state do not fit together");
    return r;
}

// Computes a region from a (n, d) float32 array. `progress` is None or a
// callable taking the number of facets found so far.
quorvel::Region Compute(const FloatArray& points, const std::string& notion, float alpha, const py::object& weights,
                        const py::object& progress, std::size_t progressInterval, std::size_t memoryLimit,
                        int threads) {
    if (points.ndim() != 2) throw py::value_error("points must be a two-dimensional array (n, d)");
    const auto n = points.shape(0);
    const auto d = points.shape(1);
    if (n > 0x7fffffff || d > 0x7fffffff) throw py::value_error("too many points or coordinates");
    std::vector<float> weightValues;
    if (!weights.is_none()) weightValues = VectorOf(weights.cast<FloatArray>());

    PendingError pending;
    quorvel::RegionOptions options;
    options.progressInterval = progressInterval;
    options.memoryLimit = memoryLimit;
    options.threads = threads;
    options.progress = [&pending, &progress](std::size_t facetsFound) -> int {
        // At shutdown the GIL is not taken: the computation stops.
        if (Finalizing()) return 1;
        py::gil_scoped_acquire gil;
        if (pending.Set()) return 1;
        if (PyErr_CheckSignals() != 0) {
            pending.Fetch();
            return 1;
        }
        if (!progress.is_none()) {
            try {
                progress(facetsFound);
            } catch (py::error_already_set& error) {
                error.restore();
                pending.Fetch();
                return 1;
            }
        }
        return 0;
    };
    const float* data = points.data();
    quorvel::Region region;
    {
        ReleasedGil release;
        region = quorvel::ComputeRegion(data, static_cast<int>(n), static_cast<int>(d), notion, alpha,
                                        weightValues.empty() ? nullptr : weightValues.data(),
                                        static_cast<int>(weightValues.size()), options);
    }
    if (pending.Set()) pending.Raise();
    return region;
}

// The facet vertices as the region holds them: one (k, d) array per facet.
py::list FacetVertices(const quorvel::Region& r) {
    py::list out;
    const auto d = static_cast<std::size_t>(r.dimension);
    // Facets may differ in their number of corners, so the result is a list of arrays and not one
    // three-dimensional array. Each array is a copy and stays valid after the region is gone.
    for (std::size_t i = 0; i < r.FacetCount(); ++i) {
        const quorvel::FacetView facet = r.FacetAt(i);
        py::array_t<float> corners({facet.vertexCount, d});
        if (facet.vertexCount > 0)
            std::memcpy(corners.mutable_data(), facet.vertices, facet.vertexCount * d * sizeof(float));
        out.append(std::move(corners));
    }
    return out;
}

// Runs the file entry point on the data file dirPath + fileName and writes
// its result files beside it; returns the outcome.
int ComputeFile(std::string fileName, std::string dirPath, int flag) {
    std::vector<char> name(fileName.begin(), fileName.end());
    name.push_back('\0');
    std::vector<char> dir(dirPath.begin(), dirPath.end());
    dir.push_back('\0');
    char* namePointer = name.data();
    char* dirPointer = dir.data();
    ReleasedGil release;
    return ComputeQuorvel(&namePointer, &dirPointer, &flag);
}

// The region's distinct-vertex table, kept as the library built it so that
// the measures and the vertex arrays take it from one computation.
quorvel::DistinctVertexTable DistinctTable(const quorvel::Region& r) {
    ReleasedGil release;
    return quorvel::DistinctVertices(r);
}

// Volume, surface and barycenter, computed by the library with the GIL
// released; in four or more dimensions from `table` (the region's distinct
// vertices) when it is given.
py::tuple Measures(const quorvel::Region& r, const quorvel::DistinctVertexTable* table) {
    quorvel::RegionMeasures measures;
    {
        ReleasedGil release;
        measures = table != nullptr ? quorvel::MeasureRegion(r, *table) : quorvel::MeasureRegion(r);
    }
    py::array_t<double> barycenter(measures.barycenter.size());
    if (!measures.barycenter.empty())
        std::memcpy(barycenter.mutable_data(), measures.barycenter.data(), measures.barycenter.size() * sizeof(double));
    return py::make_tuple(measures.volume, measures.surface, barycenter);
}

// The distinct vertices (k, d) and, for each facet, the indices of its
// corners, from the region's table.
py::tuple Distinct(const quorvel::Region& r, const quorvel::DistinctVertexTable& table) {
    // The loop below reads entryIndex at positions given by the region's vertexStarts, so the
    // table must have exactly one entry for each vertex entry of the region.
    if (table.entryIndex.size() != r.VertexCount())
        throw py::value_error("the distinct-vertex table is not the region's");
    const auto d = static_cast<std::size_t>(r.dimension);
    py::array_t<float> coordinates = FloatCopy(table.coordinates, table.Count(), d);
    py::list facets;
    for (std::size_t i = 0; i < r.FacetCount(); ++i) {
        const std::size_t first = r.vertexStarts[i];
        const std::size_t last = r.vertexStarts[i + 1];
        // Positions are shifted to start at 0 for each facet: with starts 3 and 6, entries 3, 4
        // and 5 go to corners 0, 1 and 2. The values are row numbers in the coordinates array and
        // keep the order of the facet's corners.
        py::array_t<std::int64_t> corners(last - first);
        for (std::size_t k = first; k < last; ++k)
            corners.mutable_data()[k - first] = static_cast<std::int64_t>(table.entryIndex[k]);
        facets.append(std::move(corners));
    }
    return py::make_tuple(coordinates, facets);
}

// For each row of a (m, d) array: whether the region contains it.
py::array_t<bool> ContainsPoints(const quorvel::Region& r, const FloatArray& points, double tolerance) {
    if (points.ndim() != 2 || points.shape(1) != r.dimension)
        throw py::value_error("points must have shape (m, " + std::to_string(r.dimension) + ")");
    if (!(tolerance >= 0.0) || !std::isfinite(tolerance))
        throw py::value_error("tolerance must be finite and not negative");
    const auto count = static_cast<std::size_t>(points.shape(0));
    std::vector<unsigned char> inside;
    {
        ReleasedGil release;
        inside = quorvel::Contains(r, points.data(), count, tolerance);
    }
    py::array_t<bool> out(count);
    for (std::size_t i = 0; i < count; ++i) out.mutable_data()[i] = inside[i] != 0;
    return out;
}

}  // namespace

// Defined beside this file, for the depth of points.
void RegisterDepth(pybind11::module_& m);

PYBIND11_MODULE(_core, m) {
    RegisterDepth(m);
    m.doc() = "The in-memory interface of the quorvel library.";

    py::class_<quorvel::Region>(m, "Region")
        .def_readonly("outcome", &quorvel::Region::outcome)
        .def_readonly("message", &quorvel::Region::message)
        .def_readonly("dimension", &quorvel::Region::dimension)
        .def_readonly("first_facet_seconds", &quorvel::Region::firstFacetSeconds)
        .def_readonly("walk_seconds", &quorvel::Region::walkSeconds)
        .def_property_readonly("computed", &quorvel::Region::Computed)
        .def_property_readonly("facet_count", &quorvel::Region::FacetCount)
        .def_property_readonly("point_count", &quorvel::Region::PointCount)
        .def_property_readonly("normals",
                               [](const quorvel::Region& r) {
                                   return FloatCopy(r.normals, r.FacetCount(), static_cast<std::size_t>(r.dimension));
                               })
        .def_property_readonly("constants", [](const quorvel::Region& r) { return FloatVector(r.constants); })
        .def_property_readonly("polygonal",
                               [](const quorvel::Region& r) {
                                   py::array_t<bool> out(r.polygonal.size());
                                   for (std::size_t i = 0; i < r.polygonal.size(); ++i)
                                       out.mutable_data()[i] = r.polygonal[i] != 0;
                                   return out;
                               })
        .def_property_readonly("facet_vertices", &FacetVertices)
        .def_property_readonly("vertex_entries",
                               [](const quorvel::Region& r) {
                                   return FloatCopy(r.vertices, r.VertexCount(), static_cast<std::size_t>(r.dimension));
                               })
        .def_property_readonly("sorted_points",
                               [](const quorvel::Region& r) {
                                   return FloatCopy(r.sortedPoints, r.PointCount(),
                                                    static_cast<std::size_t>(r.dimension));
                               })
        .def_property_readonly("mean", [](const quorvel::Region& r) { return FloatVector(r.mean); })
        .def(py::pickle([](const quorvel::Region& r) { return StateOf(r); },
                        [](const py::tuple& state) { return RegionOfState(state); }));

    m.def("compute", &Compute, py::arg("points"), py::arg("notion"), py::arg("alpha"), py::arg("weights") = py::none(),
          py::arg("progress") = py::none(), py::arg("progress_interval") = 256, py::arg("memory_limit") = 0, py::arg("threads") = 0,
          "Computes the region of a (n, d) array of points; the region's outcome says whether it was computed.");
    py::class_<quorvel::DistinctVertexTable>(m, "DistinctTable")
        .def_property_readonly("count", &quorvel::DistinctVertexTable::Count);
    m.def("distinct_table", &DistinctTable,
          "The distinct-vertex table of a region, for measures and distinct_vertices.");
    m.def("measures", &Measures, py::arg("region"), py::arg("table") = nullptr,
          "(volume, surface, barycenter) of a region; in d >= 4 from its distinct_table when given.");
    m.def("distinct_vertices", &Distinct, py::arg("region"), py::arg("table"),
          "(vertices, facets) from the region's distinct_table: each corner once and each facet's corner indices.");
    m.def("contains", &ContainsPoints, py::arg("region"), py::arg("points"), py::arg("tolerance") = 1e-6,
          "For each row of points: whether it satisfies every facet within tolerance times the data's spread.");
    m.def("outcome_message", [](int outcome) { return std::string(QuorvelOutcomeMessage(outcome)); });
    m.def("library_version", [] { return std::string(QuorvelVersion()); });
    m.def(
        "notions",
        [] {
            py::tuple names(QuorvelNotionCount());
            for (std::size_t i = 0; i < QuorvelNotionCount(); ++i) names[i] = py::str(QuorvelNotionName(i));
            return names;
        },
        "The library's weight notions, in its order.");
    m.def("compute_file", &ComputeFile, py::arg("file_name"), py::arg("dir_path"), py::arg("flag") = 0,
          "Runs the file entry point on dir_path + file_name; the result files are written with the prefix dir_path.");
    m.def(
        "write_files",
        [](const quorvel::Region& r, const std::string& dirPath, int flag) {
            ReleasedGil release;
            return quorvel::WriteRegionFiles(r, dirPath, flag);
        },
        py::arg("region"), py::arg("dir_path"), py::arg("flag") = 0,
        "Writes the region's result files with the prefix dir_path; returns the outcome.");

#define QUORVEL_OUTCOME(name) m.attr(#name) = static_cast<int>(QUORVEL_##name)
    QUORVEL_OUTCOME(OK);
    QUORVEL_OUTCOME(FILE_UNREADABLE);
    QUORVEL_OUTCOME(MALFORMED_CONTENT);
    QUORVEL_OUTCOME(BAD_SIZE);
    QUORVEL_OUTCOME(COUNT_TOO_LARGE);
    QUORVEL_OUTCOME(SINGLE_POINT);
    QUORVEL_OUTCOME(TOO_MANY_TIES);
    QUORVEL_OUTCOME(NUMERICAL_BREAKDOWN);
    QUORVEL_OUTCOME(OUT_OF_MEMORY);
    QUORVEL_OUTCOME(OUTPUT_FAILED);
    QUORVEL_OUTCOME(CANCELLED);
    QUORVEL_OUTCOME(INVALID_ARGUMENT);
    QUORVEL_OUTCOME(OK_ROBUST);
    QUORVEL_OUTCOME(DEGENERATE_DATA);
    QUORVEL_OUTCOME(ALPHA_OUT_OF_RANGE);
    QUORVEL_OUTCOME(UNKNOWN_NOTION);
    QUORVEL_OUTCOME(WEIGHT_COUNT);
    QUORVEL_OUTCOME(BAD_WEIGHTS);
#undef QUORVEL_OUTCOME
}
