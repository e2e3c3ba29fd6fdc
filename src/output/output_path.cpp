#include "output/selection.h"
#include "output/result_ag.h"

std::string ResultAg::OutputPath(const char* dirPath, const char* fileName) const {
    std::string path = quorvel_output::JoinPath(dirPath, fileName);
    return redirect ? redirect(path) : path;
}
