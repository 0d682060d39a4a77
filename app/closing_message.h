// What the box at the end of a rename run says.
#pragma once

#include <QMessageBox>
#include <QString>

#include "run_report.h"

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
