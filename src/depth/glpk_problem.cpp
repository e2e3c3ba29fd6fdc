#include "depth/glpk_problem.h"

namespace quorvel::depth {

namespace {

glp_smcp Settings(glp_prob* problem, bool dual) {
    glp_smcp settings;
    glp_init_smcp(&settings);
    settings.msg_lev = GLP_MSG_OFF;
    // The dual simplex with the long-step ratio test passes many bound
    // flips of the zonoid program in one iteration.
    settings.meth = dual ? GLP_DUALP : GLP_PRIMAL;
    if (dual) settings.r_test = GLP_RT_FLIP;
    // The certificates need feasibility far below the default 1e-7.
    settings.tol_bnd = 1e-10;
    settings.tol_dj = 1e-10;
    // A degenerate program may make the simplex cycle: a bound on its
    // iterations (a count, not a time, so that answers do not depend on
    // the machine's load) turns that into a failure the caller handles.
    settings.it_lim = 20000 + 20 * (glp_get_num_rows(problem) + glp_get_num_cols(problem));
    return settings;
}

bool Optimal(glp_prob* problem, int code) { return code == 0 && glp_get_status(problem) == GLP_OPT; }

}  // namespace

bool SolveLp(glp_prob* problem, bool exact, bool dual) {
    // The solver's messages would reach the host's standard output.
    glp_term_out(GLP_OFF);
    glp_smcp settings = Settings(problem, dual);
    const auto solve = [&] { return exact ? glp_exact(problem, &settings) : glp_simplex(problem, &settings); };
    int code = solve();
    if (code == GLP_EBADB || code == GLP_ESING || code == GLP_ECOND) {
        // A basis that changed columns made singular: the standard basis of
        // the rows' own variables always factorises.
        glp_std_basis(problem);
        code = solve();
    }
    return Optimal(problem, code);
}

void ReleaseSolverThread() { glp_free_env(); }

}  // namespace quorvel::depth
