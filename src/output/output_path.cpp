#include "output/selection.h"
#include "output/result_ag.h"

std::unique_ptr<quorvel::detail::OutputFile> ResultAg::OpenOutput(const char* dirPath, const char* fileName) const {
    const std::string path = quorvel_output::JoinPath(dirPath, fileName);
    return redirect ? redirect(path) : quorvel::detail::OutputFile::Create(path);
}
