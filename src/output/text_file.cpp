/*
 * Opens text output under the classic locale and, on closing, turns a write failure the stream
 * remembered into one result.
 */
#include "output/text_file.h"

#include <locale>

namespace quorvel_output {

std::ofstream OpenTextFile(const std::string& path) {
    std::ofstream file;
    file.imbue(std::locale::classic());
    file.open(path, std::ios::out | std::ios::trunc);
    return file;
}

bool CloseCleanly(std::ofstream& file) {
    if (!file.is_open()) return false;
    file.close();
    return !file.fail();
}

}  // namespace quorvel_output
