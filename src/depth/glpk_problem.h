#pragma once
// A GLPK problem owned by one object, and the solver settings the depth
// programs use. GLPK keeps its environment per thread: a thread that has
// used it frees it with ReleaseSolverThread before it ends.
#include <glpk.h>

namespace quorvel::depth {

class LpProblem {
public:
    LpProblem() : problem_(glp_create_prob()) {}
    ~LpProblem() { glp_delete_prob(problem_); }
    LpProblem(const LpProblem&) = delete;
    LpProblem& operator=(const LpProblem&) = delete;
    glp_prob* get() const { return problem_; }

private:
    glp_prob* problem_;
};

// Solves with the double-precision simplex from the current basis (the
// standard basis when that one cannot be factorised), primal or dual, or
// with the exact rational simplex; true when an optimum was found.
bool SolveLp(glp_prob* problem, bool exact, bool dual = false);

void ReleaseSolverThread();

}  // namespace quorvel::depth
