/*
 * Walks the command line's inputs with the shared folder walk and turns each problem the walk
 * meets into one line on the reporter. Unreadable or unopened folders, unreadable entries and
 * unreachable link targets count as errors. Skipped links and loops are written only as notes and
 * leave the error count unchanged.
 */
#include "InputWalk.h"

#include "ReasonWords.h"

namespace zelmora::cli {

std::vector<WalkedInput> WalkInputs(const std::vector<std::string>& Inputs, const WalkOptions& Options,
                                    Reporter& Errors)
{
    // The walk calls this lambda once per problem. Errors is captured by reference, so it must
    // outlive the walk. Words turns the problem's FileError into the reason shown after the colon.
    return zelmora::WalkInputs(Inputs, Options, [&Errors](const WalkProblem& problem) {
        using Kind = WalkProblem::Kind;
        switch (problem.What) {
        case Kind::FolderUnreadable:
            Errors.Error(problem.Shown, "cannot read the folder: " + Words(problem.Error));
            break;
        case Kind::FolderPartlyRead:
            Errors.Error(problem.Shown, "cannot read the folder whole: " + Words(problem.Error));
            break;
        case Kind::EntryUnreadable:
            Errors.Error(problem.Shown, "cannot read: " + Words(problem.Error));
            break;
        case Kind::LinkUnreachable:
            Errors.Error(problem.Shown, "cannot reach what the link names: " + Words(problem.Error));
            break;
        case Kind::FolderUnopened:
            Errors.Error(problem.Shown, "cannot open the folder: " + Words(problem.Error));
            break;
        case Kind::LinkSkipped:
            Errors.Note(problem.Shown, "skipped: a symbolic link inside the tree (-R follows them)");
            break;
        case Kind::LoopSkipped:
            Errors.Note(problem.Shown, "skipped: it leads back to a folder it is in (a loop)");
            break;
        }
    });
}

} // namespace zelmora::cli
