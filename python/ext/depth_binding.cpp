// The depth entry point for Python: quorvel._core.depth.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <csignal>
#include <string>
#include <tuple>
#include "quorvel/depth.h"
#include "released_gil.h"

namespace py = pybind11;

namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// (outcome, message, values, upper, status) of the depth (or membership) of
// `points` in `data`, computed with the GIL released; Ctrl-C cancels.
py::tuple Depth(const FloatArray& points, const FloatArray& data, const std::string& notion, int threads,
                bool membership, float alpha, const py::object& weights, std::size_t memoryLimit) {
    if (points.ndim() != 2 || data.ndim() != 2) throw py::value_error("points and data must have shape (m, d)");
    const auto m = static_cast<int>(points.shape(0));
    const auto n = static_cast<int>(data.shape(0));
    const auto d = static_cast<int>(data.shape(1));
    quorvel::DepthOptions options;
    options.threads = threads;
    options.membership = membership;
    options.alpha = alpha;
    options.memoryLimit = memoryLimit;
    if (!weights.is_none()) {
        const FloatArray w = weights.cast<FloatArray>();
        options.weights.assign(w.data(), w.data() + w.size());
    }
    options.progress = [](std::size_t) {
        // At shutdown the GIL is not taken: the computation stops.
        if (quorvel_python::Finalizing()) return 1;
        py::gil_scoped_acquire gil;
        return PyErr_CheckSignals() != 0 ? 1 : 0;
    };
    quorvel::DepthResult result;
    {
        quorvel_python::ReleasedGil release;
        result = quorvel::Depth(points.data(), m, data.data(), n, d, notion, options);
    }
    // A KeyboardInterrupt that cancelled stays raised.
    if (PyErr_Occurred() != nullptr) throw py::error_already_set();
    py::array_t<double> values(result.values.size());
    std::copy(result.values.begin(), result.values.end(), values.mutable_data());
    py::array_t<double> upper(result.upper.size());
    std::copy(result.upper.begin(), result.upper.end(), upper.mutable_data());
    py::array_t<int> status(result.status.size());
    std::copy(result.status.begin(), result.status.end(), status.mutable_data());
    return py::make_tuple(result.outcome, result.message, values, upper, status);
}

}  // namespace

void RegisterDepth(py::module_& m) {
    m.def("depth", &Depth, py::arg("points"), py::arg("data"), py::arg("notion"), py::arg("threads"),
          py::arg("membership"), py::arg("alpha"), py::arg("weights"), py::arg("memory_limit"));
    m.attr("UNCERTIFIED") = static_cast<int>(QUORVEL_UNCERTIFIED);
}
