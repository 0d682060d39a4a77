// What the box at the end of a rename run says.
#pragma once

#include <QMessageBox>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

#include "run/run_report.h"
#include "run/tree_run.h"

// A box with 100,000 detail lines takes long to lay out and nobody reads it to the end.
inline constexpr std::size_t kMostDetailLines = 1000;

struct ClosingMessage {
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title;
    // "Готово!!!", or "Остановлено." for a stopped run; then the tally when not all went well
    QString text;
    QString details;  // each entry not renamed and why; empty when all went well
};

// Information when every entry met was renamed, already clean or left out (with the tally when
// some were left out, and the entries not reached too when the run was stopped); a warning with
// the tally and the details otherwise. `directory` names the directory in the text when it could
// not be read.
ClosingMessage DescribeRun(const kestrava::RunReport& report, const QByteArray& directory);

// A folder below the chosen one that a tree run could not read: its path from the chosen folder
// and why (errno).
struct UnreadableFolder {
    std::string path;
    int error;
};

// The same for a run over a folder and every folder below it: the tally per outcome over the
// tree, the folders that could not be read, and how many were not entered. `notRenamed` holds
// the entries not renamed (or the first of them), each named by its path below `directory`.
ClosingMessage DescribeTreeRun(const kestrava::TreeReport& report,
                               const std::vector<UnreadableFolder>& unreadable,
                               const kestrava::RunReport& notRenamed, const QByteArray& directory);
