// The GIL released around a computation, safely at interpreter shutdown.
#pragma once

#include <Python.h>

#include <chrono>
#include <thread>

namespace quorvel_python {

// Whether the interpreter is shutting down (may be asked without the GIL).
inline bool Finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

// The GIL released around a computation. A thread that finishes while the
// interpreter shuts down (a daemon thread computing at exit) waits for the
// process to end instead of taking the GIL back: the interpreter would end
// it by unwinding its stack, and the unwinding would abort the process where
// it meets code that cannot be unwound. The destructor may itself let that
// unwinding pass, should the shutdown begin just as it takes the GIL.
class ReleasedGil {
public:
    ReleasedGil() : state_(PyEval_SaveThread()) {}
    ~ReleasedGil() noexcept(false) {
        while (Finalizing()) std::this_thread::sleep_for(std::chrono::hours(1));
        PyEval_RestoreThread(state_);
    }
    ReleasedGil(const ReleasedGil&) = delete;
    ReleasedGil& operator=(const ReleasedGil&) = delete;

private:
    PyThreadState* state_;
};

}  // namespace quorvel_python
