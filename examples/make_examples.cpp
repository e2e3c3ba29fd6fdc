// Writes the bundled example data files into the directory given as the only
// argument (default: the current directory).
#include <cstdio>
#include <string>

#include "support/data_file.h"
#include "support/example_catalog.h"

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    int failures = 0;
    for (const auto& example : qtest::ExampleCatalog()) {
        const std::string path = dir + example.fileName;
        if (qtest::WriteDataFile(path, qtest::MakeExample(example))) {
            std::printf("wrote %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
