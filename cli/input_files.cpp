#include "input_files.h"
#include "quorvel/staged_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "exit_status.h"
#include "quorvel/outcome.h"

namespace quorvel_cli {

namespace fs = std::filesystem;

std::ifstream OpenInput(const std::string& path, const std::string& what) {
    std::error_code error;
    // The error_code overload does not throw; a status that cannot be determined falls through to
    // the open below, which supplies the reason.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        throw InputError(QUORVEL_FILE_UNREADABLE, "cannot open " + what + " " + path + ": no such file");
    }
    // On some platforms a directory opens as a stream and fails only when read, so it is refused
    // here.
    if (status.type() == fs::file_type::directory) {
        throw InputError(QUORVEL_FILE_UNREADABLE, "cannot open " + what + " " + path + ": it is a directory");
    }
    // Cleared so that a value left by an earlier call is not reported as the reason.
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        const std::string reason = errno != 0 ? std::strerror(errno) : "cannot be read";
        throw InputError(QUORVEL_FILE_UNREADABLE, "cannot open " + what + " " + path + ": " + reason);
    }
    return in;
}

std::size_t LineCount(const std::string& path) {
    std::ifstream in(path);
    std::size_t lines = 0;
    // A last line without a newline is counted too.
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory == ".") return name;
    // Both "out" and "out/" with "a.csv" give "out/a.csv".
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string BaseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void MakeDirectory(const std::string& path, const std::string& what) {
    std::error_code error;
    if (fs::is_directory(path, error)) return;
    if (fs::exists(path, error)) {
        throw InputError(QUORVEL_OUTPUT_FAILED, "cannot use " + path + " as " + what + ": it is not a directory");
    }
    fs::create_directories(path, error);
    if (error) {
        throw InputError(QUORVEL_OUTPUT_FAILED, "cannot create " + what + " " + path + ": " + error.message());
    }
}

void StageStreamedFile(quorvel::detail::StagedFiles& staged, const std::string& path, const std::string& what,
                       const std::function<void(std::ostream&)>& write) {
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) MakeDirectory(parent.string(), "the directory of the " + what);
    const auto file = staged.Stage(path);
    if (*file) write(*file);
    if (!file->Close()) {
        const std::string reason = !staged.Failure().empty() ? staged.Failure() : "write failed";
        throw InputError(QUORVEL_OUTPUT_FAILED, "cannot write " + what + " " + path + ": " + reason +
                                                    "; nothing was written, earlier files stay as they were");
    }
}

void StageTextFile(quorvel::detail::StagedFiles& staged, const std::string& path, const std::string& text,
                   const std::string& what) {
    StageStreamedFile(staged, path, what, [&text](std::ostream& out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    });
}

void CommitFiles(quorvel::detail::StagedFiles& staged, bool (*interrupted)()) {
    if (staged.Commit()) return;
    if (interrupted()) {
        throw CliError(ExitStatusOfOutcome(QUORVEL_CANCELLED),
                       "interrupted while writing (QUORVEL_CANCELLED); nothing was written, earlier files stay as they "
                       "were");
    }
    throw InputError(QUORVEL_OUTPUT_FAILED, "cannot write " + staged.Failure() +
                                                " (QUORVEL_OUTPUT_FAILED); nothing was written, earlier files "
                                                "stay as they were");
}

}  // namespace quorvel_cli
