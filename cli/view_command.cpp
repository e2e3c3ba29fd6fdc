// `quorvel view`: the viewer page from the result files of earlier runs.
#include "commands.h"
#include "input_files.h"
#include "quorvel/staged_files.h"
#include "interrupt_guard.h"
#include "run_files_view.h"
#include "viewer_page.h"

namespace quorvel_cli {

void ViewRunFiles(const ViewArguments& arguments, CommandReport& report) {
    report.command = "view";
    report.input = arguments.directory;
    const ViewScene scene = ReadRunFiles(arguments.directory, &report.notes);
    const std::string page = arguments.html.empty() ? JoinPath(arguments.directory, "view.html") : arguments.html;
    quorvel::detail::StagedFiles staged;
    staged.SetStop(InterruptGuard::Interrupted);
    InterruptGuard interruptible;
    WriteViewerPage(staged, page, scene);
    CommitFiles(staged, InterruptGuard::Interrupted);
    report.page = page;
}

}  // namespace quorvel_cli
