#pragma once
// Opening the user's files with messages that say what is wrong.
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

namespace quorvel::detail {
class StagedFiles;
}

namespace quorvel_cli {

// Opens a file for reading; throws CliError (missing or unreadable file)
// naming `what` ("points file") and the reason.
std::ifstream OpenInput(const std::string& path, const std::string& what);

// The number of lines of a text file (0 when it cannot be read).
std::size_t LineCount(const std::string& path);

// `directory` joined with `name` ("." and "" give the name alone).
std::string JoinPath(const std::string& directory, const std::string& name);

// The last component of a path.
std::string BaseName(const std::string& path);

// Creates a directory and its parents when missing; throws CliError when
// that fails or when the path is a file.
void MakeDirectory(const std::string& path, const std::string& what);

// Writes text as the file `path` of the command's staged files (its
// directory made when missing); throws CliError when that fails.
void StageTextFile(quorvel::detail::StagedFiles& staged, const std::string& path, const std::string& text,
                   const std::string& what);
// The same for text that `write` puts on the file's stream as it goes.
void StageStreamedFile(quorvel::detail::StagedFiles& staged, const std::string& path, const std::string& what,
                       const std::function<void(std::ostream&)>& write);

// Gives the command's staged files their names, all of them or none; throws
// CliError saying that nothing was written when that fails (status 20 when
// an interrupt stopped it).
void CommitFiles(quorvel::detail::StagedFiles& staged, bool (*interrupted)());

}  // namespace quorvel_cli
