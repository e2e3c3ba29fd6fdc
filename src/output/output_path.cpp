#include "output/selection.h"
#include "driver/result_ag.h"

std::unique_ptr<quorvel_output::OutputFile> ResultAg::OpenOutput(const char* dirPath, const char* fileName) const {
    const std::string path = quorvel_output::JoinPath(dirPath, fileName);
    return redirect ? redirect(path) : quorvel_output::OutputFile::Create(path);
}
