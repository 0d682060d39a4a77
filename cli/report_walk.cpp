/*
 * Joins paths and walks undo results, carrying a folder's path over until a result names another
 * folder.
 */
#include "report_walk.h"

namespace kestrava::cli {

std::string PathIn(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty()) {
        path += '/';
    }
    path += name;
    return path;
}

void ForEachUndoResult(
    const UndoReport& report,
    const std::function<void(const UndoResult& result, std::string_view folder)>& visit) {
    std::size_t folder = 0;
    std::string path;  // of `folder`
    for (const UndoResult& result : report.results) {
        // Folder 0 has the empty path without a lookup; with no journal, every result gets it.
        if (result.entry->folder != folder && report.journal != nullptr) {
            folder = result.entry->folder;
            path = report.journal->PathOf(folder);
        }
        // `visit` must not keep the view: the next folder's path overwrites it.
        visit(result, path);
    }
}

}  // namespace kestrava::cli
