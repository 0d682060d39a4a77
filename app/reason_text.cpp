#include "reason_text.h"

#include <cstring>

namespace {

// "ENOENT" for ENOENT: the name a person can look up, next to the system's own message.
QString ErrnoName(int error) {
    const char* name = strerrorname_np(error);
    return name != nullptr ? QString::fromLatin1(name) : QString::number(error);
}

}  // namespace

QString DescribeReason(const kestrava::EntryReport& entry) {
    using kestrava::Outcome;
    using kestrava::Reason;
    if (entry.outcome == Outcome::LeftOut) {
        return entry.reason == Reason::OwnJournal
                   ? QStringLiteral("оставлено: это журнал самого переименования")
                   : QStringLiteral("оставлено по выбору");
    }
    if (entry.outcome == Outcome::NotReached) {
        return QStringLiteral("не дошла очередь: переименование остановлено");
    }
    switch (entry.reason) {
        case Reason::None:
            return {};
        case Reason::TargetExists:
            return QStringLiteral("файл с новым именем уже есть");
        case Reason::WouldBeHidden:
            return QStringLiteral("новое имя начиналось бы с точки и скрыло бы файл");
        case Reason::UnusableName:
            return QStringLiteral("новое имя было бы пустым, «.» или «..»");
        case Reason::SystemError:
            return QStringLiteral("система отказала в переименовании (%1: %2)")
                .arg(ErrnoName(entry.error), QString::fromLocal8Bit(std::strerror(entry.error)));
        case Reason::OwnJournal:
            return QStringLiteral("это журнал самого переименования");
    }
    return {};
}
