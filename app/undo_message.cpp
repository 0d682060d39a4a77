/*
 * Turns a journal, or the outcome of undoing or refusing one, into the words a message box shows,
 * without showing any box itself. DescribeStoredRun gives the question before an undo;
 * DescribeUndo and DescribeRefusedJournal give a whole message: icon, title, text and details.
 * Nothing is kept between calls and the arguments are only read. Names and paths pass through
 * Decoded and error numbers through SystemErrorText before they reach the user.
 */
#include "undo_message.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>

#include "decoded_name.h"
#include "window_language.h"

namespace {

// A box with 100,000 detail lines takes long to lay out and nobody reads it to the end.
constexpr std::size_t kMostDetailLines = 1000;

// The texts of this file, under one translation context.
class UndoMessage {
    // Gives tr() to a class that is no QObject. The class name is the translation context, so
    // renaming the class would cut these texts off from their translations.
    Q_DECLARE_TR_FUNCTIONS(UndoMessage)
};

// The local time a run started, from its journal's name ("20261215-074012-345.journal", UTC).
QString StartOf(const std::string& journalPath) {
    // The first 19 characters are the time stamp: 8 digits of date, 6 of time and 3 of
    // milliseconds, with two hyphens. A name that does not parse gives the "unknown" text instead
    // of a wrong time.
    const QString name = QFileInfo(Decoded(journalPath)).fileName();
    QDateTime start = QDateTime::fromString(name.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!start.isValid()) {
        return UndoMessage::tr("неизвестно");
    }
    // fromString takes the digits as local time. setTimeSpec keeps the digits and only relabels
    // them as UTC, so the conversion below starts from the right moment: 07:40:12 in the name
    // shows as 10:40:12 where local time is UTC+3.
    start.setTimeSpec(Qt::UTC);
    return start.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// Words for why a name was not put back; ProblemLines uses them for entries other than
// placeholders, which have texts of their own. The switch has no default, so a compiler can warn
// about a reason added later and left out here; the return after it covers values outside the
// enumeration.
QString ReasonText(const kestrava::UndoResult& result) {
    using kestrava::UndoReason;
    switch (result.reason) {
        case UndoReason::None:
            return {};
        case UndoReason::OldNameTaken:
            return UndoMessage::tr("прежнее имя уже носит другой файл");
        case UndoReason::NewNameTaken:
            return UndoMessage::tr("новое имя теперь носит другой файл");
        case UndoReason::CannotTell:
            return UndoMessage::tr(
                "нельзя сказать, тот ли это файл: сменились его номер на "
                "диске и размер или время изменения");
        case UndoReason::NoLongerThere:
            return UndoMessage::tr("файла нет ни под одним из двух имён");
        case UndoReason::SystemError:
            return UndoMessage::tr("система отказала (%1)").arg(SystemErrorText(result.error));
        case UndoReason::AnotherVolume:
            return UndoMessage::tr(
                "папка теперь на другом томе, не на том, где шло переименование");
        case UndoReason::PerhapsBothNames:
            return UndoMessage::tr(
                "файл, возможно, носит оба имени: переименование прервали, когда оно давало "
                "ему новое имя вторым; новое имя оставлено");
    }
    return {};
}

// The two outcomes that get a detail line. DescribeUndo tests the same two when it chooses between
// Information and Warning, so a new kind of failure has to be added in both places.
bool IsProblem(kestrava::UndoOutcome outcome) {
    return outcome == kestrava::UndoOutcome::NotRestored ||
           outcome == kestrava::UndoOutcome::PlaceholderNotRemoved;
}

// A name as the journal's folder shows it: below the run's directory, by its path there.
QString NameIn(const kestrava::UndoReport& report, const kestrava::UndoResult& result,
               const std::string& name) {
    // Without a journal in the report there is no folder to look up, and the bare name is shown.
    // An empty folder means the run's own directory; otherwise folder "a/b" and name "x.mp3" give
    // "a/b/x.mp3".
    const std::string folder =
        report.journal != nullptr ? report.journal->PathOf(result.entry->folder) : std::string();
    return Decoded(folder.empty() ? name : folder + '/' + name);
}

// Each name not put back, and each empty placeholder of the run still there, and why.
QString ProblemLines(const kestrava::UndoReport& report) {
    QStringList lines;
    std::size_t problems = 0;
    for (const kestrava::UndoResult& result : report.results) {
        // The order of the tests matters: only a problem raises the counter, and it goes on rising
        // past the limit so that the last line can tell how many were left out.
        if (!IsProblem(result.outcome) || ++problems > kMostDetailLines) {
            continue;
        }
        const QString newName = NameIn(report, result, result.entry->newName);
        // A placeholder nobody can attribute was left in place on purpose, so there is no system
        // error to quote; the next branch is for one whose removal failed, and quotes it.
        if (result.outcome == kestrava::UndoOutcome::PlaceholderNotRemoved &&
            result.reason == kestrava::UndoReason::CannotTell) {
            lines << UndoMessage::tr(
                         "%1: переименование прервали сразу, как оно заявило здесь заглушку; "
                         "чья эта пустая запись, сказать нельзя, она оставлена")
                         .arg(newName);
        } else if (result.outcome == kestrava::UndoOutcome::PlaceholderNotRemoved) {
            lines << UndoMessage::tr(
                         "%1: пустую заглушку, оставленную переименованием, убрать "
                         "не удалось (%2)")
                         .arg(newName, SystemErrorText(result.error));
        } else {
            // One arg() call with all three texts fills the places in a single pass, so a file
            // name that itself holds "%2" is not filled in by mistake. Chained calls would do
            // that.
            lines << QStringLiteral("%1 → %2: %3")
                         .arg(newName, Decoded(result.entry->oldName), ReasonText(result));
        }
    }
    // With 1,200 problems the box gets 1,000 lines and then one saying 200 more.
    if (problems > kMostDetailLines) {
        lines << UndoMessage::tr("… и ещё %1").arg(problems - kMostDetailLines);
    }
    return lines.join('\n');
}

// Counts the rename records, leaving out those known not to have been made. A rename whose state
// is anything other than NotMade still counts, and other kinds of record do not.
qsizetype RenamesIn(const kestrava::Journal& journal) {
    return std::count_if(journal.entries.begin(), journal.entries.end(),
                         [](const kestrava::JournalEntry& entry) {
                             return entry.record == kestrava::JournalRecord::Rename &&
                                    entry.made != kestrava::RenameMade::NotMade;
                         });
}

}  // namespace

QString DescribeStoredRun(const std::string& journalPath, const kestrava::Journal& journal) {
    return UndoMessage::tr(
               "Вернуть имена, которые были до переименования?\n\nПапка: %1\nВремя: %2\n"
               "Переименовано: %3")
        .arg(Decoded(journal.directory), StartOf(journalPath), FileCount(RenamesIn(journal)));
}

// The checks run from the worst case down: a directory that did not open ends the report at once,
// then the tally is built line by line, and only at the end is it settled whether the box informs
// or warns.
ClosingMessage DescribeUndo(const kestrava::UndoReport& report, const kestrava::Journal& journal,
                            bool explainShare) {
    using kestrava::UndoOutcome;
    // Nothing was tried in this case, so no tally is given. WindowJournals::Undo tests the same
    // field and leaves the run unmarked, so that it can be undone later.
    if (report.directoryError != 0) {
        return {QMessageBox::Warning,
                UndoMessage::tr("Warning"),
                UndoMessage::tr("Не удалось открыть папку %1: %2.\nНи одно имя не возвращено.")
                    .arg(Decoded(journal.directory), SystemErrorText(report.directoryError)),
                {}};
    }
    const auto total = [&report](UndoOutcome outcome) {
        return static_cast<qsizetype>(report.count(outcome));
    };
    // The number of names put back is told even when it is zero; the lines after it appear only
    // when they have something to say.
    QStringList text{
        UndoMessage::tr("Имена возвращены: %1.").arg(FileCount(total(UndoOutcome::Restored)))};
    if (total(UndoOutcome::AlreadyInPlace) > 0) {
        text << UndoMessage::tr("Уже носили прежнее имя: %1.")
                    .arg(FileCount(total(UndoOutcome::AlreadyInPlace)));
    }
    // With no results no file was compared, so there is nothing to explain. WindowJournals::Undo
    // repeats the last two conditions to remember that the explanation was given; keep them alike.
    if (explainShare && report.volumeUnknown && !report.results.empty()) {
        text << UndoMessage::tr(
            "Папка лежит на сетевом диске, а он не даёт файлам постоянных номеров, поэтому "
            "перед возвратом имени каждый файл сверялся по размеру и времени изменения.");
    }
    // What the journal cannot tell is said, never guessed.
    if (journal.endsInPartialLine) {
        text << UndoMessage::tr(
            "Последняя строка журнала оборвана: что записано в ней и в строках, которые могли "
            "пропасть после неё, неизвестно и не возвращено.");
    }
    // A journal cut off in its last line warns even if each recorded name came back, since there
    // may have been renames it does not tell of.
    if (total(UndoOutcome::NotRestored) == 0 && total(UndoOutcome::PlaceholderNotRemoved) == 0 &&
        !journal.endsInPartialLine) {
        return {QMessageBox::Information, UndoMessage::tr("Information"), text.join('\n'), {}};
    }
    if (total(UndoOutcome::NotRestored) > 0) {
        text << UndoMessage::tr("Не удалось вернуть: %1.")
                    .arg(FileCount(total(UndoOutcome::NotRestored)));
    }
    if (total(UndoOutcome::PlaceholderNotRemoved) > 0) {
        text << UndoMessage::tr("Не удалось убрать пустые заглушки: %1.")
                    .arg(total(UndoOutcome::PlaceholderNotRemoved));
    }
    // The details are empty when the cut-off line is the only reason for the warning.
    return {QMessageBox::Warning, UndoMessage::tr("Warning"), text.join('\n'),
            ProblemLines(report)};
}

// The reason is worked out first and then set into one common sentence. Problem None would leave
// that reason blank; WindowJournals::Read returns before calling this in that case.
ClosingMessage DescribeRefusedJournal(const std::string& journalPath,
                                      const kestrava::JournalReadResult& read) {
    using kestrava::JournalProblem;
    QString why;
    switch (read.problem) {
        case JournalProblem::None:
            break;
        case JournalProblem::SystemError:
            why = UndoMessage::tr("его не удалось прочитать (%1)").arg(SystemErrorText(read.error));
            break;
        case JournalProblem::NotAJournal:
            why = UndoMessage::tr(
                "это не журнал переименования, или он оборван до первого "
                "переименования");
            break;
        case JournalProblem::NoDirectory:
            why = UndoMessage::tr("в нём не указана папка");
            break;
        case JournalProblem::DamagedLine:
            // Only a damaged line has a place to point to, so the line number is used here alone.
            why = UndoMessage::tr("строка %1 повреждена или подделана").arg(read.line);
            break;
    }
    return {QMessageBox::Critical,
            UndoMessage::tr("Error"),
            UndoMessage::tr("Журнал %1 не принят: %2.\nПо нему ничего не переименовано.")
                .arg(Decoded(journalPath), why),
            {}};
}
