/*
 * Turns the report of a finished run into the icon, title, text and details of a box, without
 * showing it. DescribeRun covers one directory and returns early when all went well;
 * DescribeTreeRun covers a tree and adds the folders passed, skipped or unreadable. Both take
 * their details from NotRenamedLines, and long lists are cut off with the remainder given as a
 * number.
 */
#include "closing_message.h"

#include <QCoreApplication>

#include "decoded_name.h"
#include "reason_text.h"

namespace {

// The texts of this file, under one translation context.
class RunMessage {
    // Gives a class that is no QObject a static tr(). The name in it is the context translations
    // are looked up under, so changing it loses them.
    Q_DECLARE_TR_FUNCTIONS(RunMessage)
};

// The folders named in the box's text; the rest are counted.
constexpr std::size_t kMostFolderLines = 10;

// Each entry of `report` not renamed and why, the first kMostDetailLines of `total`.
QString NotRenamedLines(const kestrava::RunReport& report, std::size_t total) {
    QStringList lines;
    std::size_t listed = 0;
    // The limit applies to lines written, not entries looked at: renamed entries in between don't
    // use it up.
    for (std::size_t i = 0; i < report.size() && listed < kMostDetailLines; ++i) {
        const kestrava::EntryReport entry = report[i];
        if (entry.outcome != kestrava::Outcome::NotRenamed) {
            continue;
        }
        // One arg() call for all three, so that a file named "5%1.mp3" keeps its "%1" instead of
        // having the next value put there.
        lines << QStringLiteral("%1 → %2: %3")
                     .arg(Decoded(entry.name), Decoded(entry.newName), DescribeReason(entry));
        ++listed;
    }
    // With a total of 1500 and 1000 lines listed, the last line reads "… и ещё 500". The
    // comparison also keeps the unsigned subtraction from wrapping round.
    if (total > listed) {
        lines << RunMessage::tr("… и ещё %1").arg(total - listed);
    }
    return lines.join('\n');
}

}  // namespace

ClosingMessage DescribeRun(const kestrava::RunReport& report, const QByteArray& directory) {
    const QString done = RunMessage::tr("Готово!!!");
    // With nothing left out there is nothing to tally, and the box says only that the run is done.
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
    // From here on succeeded() is false. The text grows line by line, and a tally that may not
    // apply gets a line only when it does.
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
            NotRenamedLines(report, report.notRenamed())};
}

ClosingMessage DescribeTreeRun(const kestrava::TreeReport& report,
                               const std::vector<UnreadableFolder>& unreadable,
                               const kestrava::RunReport& notRenamed, const QByteArray& directory) {
    QStringList text{report.stopped ? RunMessage::tr("Остановлено.") : RunMessage::tr("Готово!!!")};
    if (report.directoryError != 0) {
        text << RunMessage::tr("Не удалось прочитать папку %1: %2.")
                    .arg(Decoded(directory), SystemErrorText(report.directoryError));
    }
    text << RunMessage::tr("Пройдено папок: %1.").arg(report.folders);
    // Chained arg() calls will do here: the values are numbers and cannot bring in a place marker
    // of their own.
    text << RunMessage::tr("Переименовано: %1, уже чистых: %2, не переименовано: %3.")
                .arg(report.renamed())
                .arg(report.alreadyClean())
                .arg(report.notRenamed());
    if (report.leftOut() != 0) {
        text << RunMessage::tr("Оставлено по выбору: %1.").arg(report.leftOut());
    }
    if (report.stopped) {
        text << RunMessage::tr("Не дошла очередь: %1.").arg(report.notReached());
    }
    if (report.foldersSkipped != 0) {
        text << RunMessage::tr("Не зайдено в папки других томов и уже пройденные: %1.")
                    .arg(report.foldersSkipped);
    }
    if (!unreadable.empty()) {
        text << RunMessage::tr("Не удалось прочитать папки: %1.").arg(unreadable.size());
        // Of 12 unreadable folders, 10 are named and the line after them says "… и ещё 2".
        for (std::size_t i = 0; i < unreadable.size() && i < kMostFolderLines; ++i) {
            text << QStringLiteral("%1: %2").arg(Decoded(unreadable[i].path),
                                                 SystemErrorText(unreadable[i].error));
        }
        if (unreadable.size() > kMostFolderLines) {
            text << RunMessage::tr("… и ещё %1").arg(unreadable.size() - kMostFolderLines);
        }
    }
    // Neither a stop nor skipped folders count as failure; they are told in the text, but the box
    // stays Information.
    const bool failed =
        report.directoryError != 0 || !unreadable.empty() || report.notRenamed() != 0;
    // `notRenamed` supplies the lines and the tree's report the total, so entries missing from the
    // former are still counted in the last line. With none not renamed, the details come out
    // empty.
    return {failed ? QMessageBox::Warning : QMessageBox::Information,
            failed ? RunMessage::tr("Warning") : RunMessage::tr("Information"), text.join('\n'),
            NotRenamedLines(notRenamed, report.notRenamed())};
}
