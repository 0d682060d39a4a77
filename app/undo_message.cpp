#include "undo_message.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "window_language.h"

namespace {

// A box with 100,000 detail lines takes long to lay out and nobody reads it to the end.
constexpr std::size_t kMostDetailLines = 1000;

// The texts of this file, under one translation context.
class UndoMessage {
    Q_DECLARE_TR_FUNCTIONS(UndoMessage)
};

QString Decoded(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The local time a run started, from its journal's name ("20261215-074012-345.journal", UTC).
QString StartOf(const std::string& journalPath) {
    const QString name = QFileInfo(Decoded(journalPath)).fileName();
    QDateTime start = QDateTime::fromString(name.left(19), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (!start.isValid()) {
        return UndoMessage::tr("неизвестно");
    }
    start.setTimeSpec(Qt::UTC);
    return start.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString NotRestoredLines(const kestrava::cli::UndoReport& report) {
    QStringList lines;
    std::size_t listed = 0;
    const std::size_t notRestored =
        report.totals[static_cast<std::size_t>(kestrava::cli::UndoOutcome::NotRestored)];
    for (const kestrava::cli::UndoResult& result : report.results) {
        if (listed == kMostDetailLines) {
            break;
        }
        if (result.outcome != kestrava::cli::UndoOutcome::NotRestored) {
            continue;
        }
        lines << QStringLiteral("%1 → %2: %3")
                     .arg(Decoded(result.entry->newName), Decoded(result.entry->oldName),
                          QString::fromStdString(result.reason));
        ++listed;
    }
    if (notRestored > listed) {
        lines << UndoMessage::tr("… и ещё %1").arg(notRestored - listed);
    }
    return lines.join('\n');
}

}  // namespace

QString DescribeStoredRun(const std::string& journalPath, const kestrava::cli::Journal& journal) {
    return UndoMessage::tr(
               "Вернуть имена, которые были до переименования?\n\nПапка: %1\nВремя: %2\n"
               "Переименовано: %3")
        .arg(Decoded(journal.directory), StartOf(journalPath),
             FileCount(static_cast<qsizetype>(journal.entries.size())));
}

ClosingMessage DescribeUndo(const kestrava::cli::UndoReport& report,
                            const kestrava::cli::Journal& journal) {
    using kestrava::cli::UndoOutcome;
    if (report.directoryError != 0) {
        return {QMessageBox::Warning,
                QStringLiteral("Warning"),
                UndoMessage::tr("Не удалось открыть папку %1: %2.\nНи одно имя не возвращено.")
                    .arg(Decoded(journal.directory),
                         QString::fromLocal8Bit(std::strerror(report.directoryError))),
                {}};
    }
    const auto total = [&report](UndoOutcome outcome) {
        return static_cast<qsizetype>(report.totals[static_cast<std::size_t>(outcome)]);
    };
    QStringList text{
        UndoMessage::tr("Имена возвращены: %1.").arg(FileCount(total(UndoOutcome::Restored)))};
    if (total(UndoOutcome::AlreadyInPlace) > 0) {
        text << UndoMessage::tr("Уже носили прежнее имя: %1.")
                    .arg(FileCount(total(UndoOutcome::AlreadyInPlace)));
    }
    if (total(UndoOutcome::NotRestored) == 0) {
        return {QMessageBox::Information, QStringLiteral("Information"), text.join('\n'), {}};
    }
    text << UndoMessage::tr("Не удалось вернуть: %1.")
                .arg(FileCount(total(UndoOutcome::NotRestored)));
    return {QMessageBox::Warning, QStringLiteral("Warning"), text.join('\n'),
            NotRestoredLines(report)};
}

ClosingMessage DescribeRefusedJournal(const std::string& journalPath, const std::string& problem) {
    return {QMessageBox::Critical,
            QStringLiteral("Error"),
            UndoMessage::tr("Журнал %1 не принят: %2.\nПо нему ничего не переименовано.")
                .arg(Decoded(journalPath), QString::fromStdString(problem)),
            {}};
}
