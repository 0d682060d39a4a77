#include "closing_message.h"

#include <QCoreApplication>

#include "decoded_name.h"
#include "reason_text.h"

namespace {

// The texts of this file, under one translation context.
class RunMessage {
    Q_DECLARE_TR_FUNCTIONS(RunMessage)
};

// A box with 100,000 detail lines takes long to lay out and nobody reads it to the end.
constexpr std::size_t kMostDetailLines = 1000;

QString NotRenamedLines(const kestrava::RunReport& report) {
    QStringList lines;
    std::size_t listed = 0;
    for (std::size_t i = 0; i < report.size() && listed < kMostDetailLines; ++i) {
        const kestrava::EntryReport entry = report[i];
        if (entry.outcome != kestrava::Outcome::NotRenamed) {
            continue;
        }
        lines << QStringLiteral("%1 → %2: %3")
                     .arg(Decoded(entry.name), Decoded(entry.newName), DescribeReason(entry));
        ++listed;
    }
    if (report.notRenamed() > listed) {
        lines << RunMessage::tr("… и ещё %1").arg(report.notRenamed() - listed);
    }
    return lines.join('\n');
}

}  // namespace

ClosingMessage DescribeRun(const kestrava::RunReport& report, const QByteArray& directory) {
    const QString done = RunMessage::tr("Готово!!!");
    if (report.succeeded() && report.leftOut() == 0) {
        return {QMessageBox::Information, RunMessage::tr("Information"), done, {}};
    }
    if (report.succeeded()) {
        return {QMessageBox::Information,
                RunMessage::tr("Information"),
                done + '\n' +
                    RunMessage::tr("Переименовано: %1, оставлено по выбору: %2.")
                        .arg(report.renamed())
                        .arg(report.leftOut()),
                {}};
    }
    QStringList text{report.stopped() ? RunMessage::tr("Остановлено.") : done};
    if (report.directoryError() != 0) {
        text << RunMessage::tr("Не удалось прочитать папку %1: %2.")
                    .arg(Decoded(directory), SystemErrorText(report.directoryError()));
    }
    text << RunMessage::tr("Переименовано: %1, не переименовано: %2.")
                .arg(report.renamed())
                .arg(report.notRenamed());
    if (report.leftOut() != 0) {
        text << RunMessage::tr("Оставлено по выбору: %1.").arg(report.leftOut());
    }
    if (report.stopped()) {
        text << RunMessage::tr("Не дошла очередь: %1.").arg(report.notReached());
    }
    // A stop is the user's own choice: only a failure makes the box a warning.
    if (report.directoryError() == 0 && report.notRenamed() == 0) {
        return {QMessageBox::Information, RunMessage::tr("Information"), text.join('\n'), {}};
    }
    return {QMessageBox::Warning, RunMessage::tr("Warning"), text.join('\n'),
            NotRenamedLines(report)};
}
