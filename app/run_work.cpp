/*
 * Runs a rename over one folder or a whole tree and keeps the report for the closing box. For a
 * tree, Listener must be called before the run, so that folder news reaches TreeWork and the rest
 * goes on to the progress.
 */
#include "run_work.h"

#include <cerrno>

#include "run/batch_rename.h"

void FolderWork::Run(kestrava::RunObserver& observer) {
    report_ = kestrava::RenameBatch(fs_, directoryPath_, masks_, choices_, observer);
}

void TreeWork::Run(kestrava::RunObserver& observer) {
    report_ = kestrava::RenameTree(fs_, rootPath_, masks_, choices_, observer);
}

kestrava::RunObserver& TreeWork::Listener(kestrava::RunObserver& progress) {
    ForwardTo(progress);
    return *this;
}

void TreeWork::FolderDone(std::string_view path, const kestrava::RunReport& report) {
    if (report.notRenamed() == 0) {
        return;
    }
    // The path "a/b" and the entry "c" give "a/b/c"; an empty path adds no leading slash.
    const std::string prefix = path.empty() ? std::string() : std::string(path) + '/';
    // notRenamed_ gathers entries across folders, so the limit holds for the whole run, not per
    // folder.
    for (std::size_t i = 0; i < report.size() && notRenamed_.size() < kMostDetailLines; ++i) {
        const kestrava::EntryReport entry = report[i];
        if (entry.outcome == kestrava::Outcome::NotRenamed) {
            notRenamed_.Add(prefix + std::string(entry.name), entry.newName, entry.outcome,
                            entry.reason, entry.error);
        }
    }
}

void TreeWork::FolderSkipped(std::string_view path, kestrava::FolderProblem problem, int error) {
    if (problem == kestrava::FolderProblem::Unreadable) {
        unreadable_.push_back({std::string(path), error});
    } else if (problem == kestrava::FolderProblem::ContainsItself) {
        // Named as a loop of links, which it is on the server.
        unreadable_.push_back({std::string(path), ELOOP});
    }
}
