#include "closing_message.h"

#include <QFile>
#include <cstring>

#include "reason_text.h"

namespace {

// A box with 100,000 detail lines takes long to lay out and nobody reads it to the end.
constexpr std::size_t kMostDetailLines = 1000;

QString Decoded(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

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
        lines << QStringLiteral("… и ещё %1").arg(report.notRenamed() - listed);
    }
    return lines.join('\n');
}

}  // namespace

ClosingMessage DescribeRun(const kestrava::RunReport& report, const QByteArray& directory) {
    static const QString done = QStringLiteral("Готово!!!");
    if (report.succeeded()) {
        return {QMessageBox::Information, QStringLiteral("Information"), done, {}};
    }
    QStringList text{report.stopped() ? QStringLiteral("Остановлено.") : done};
    if (report.directoryError() != 0) {
        text << QStringLiteral("Не удалось прочитать папку %1: %2.")
                    .arg(QFile::decodeName(directory),
                         QString::fromLocal8Bit(std::strerror(report.directoryError())));
    }
    text << QStringLiteral("Переименовано: %1, не переименовано: %2.")
                .arg(report.renamed())
                .arg(report.notRenamed());
    if (report.leftOut() != 0) {
        text << QStringLiteral("Оставлено по выбору: %1.").arg(report.leftOut());
    }
    if (report.stopped()) {
        text << QStringLiteral("Не дошла очередь: %1.").arg(report.notReached());
    }
    // A stop is the user's own choice: only a failure makes the box a warning.
    if (report.directoryError() == 0 && report.notRenamed() == 0) {
        return {QMessageBox::Information, QStringLiteral("Information"), text.join('\n'), {}};
    }
    return {QMessageBox::Warning, QStringLiteral("Warning"), text.join('\n'),
            NotRenamedLines(report)};
}
