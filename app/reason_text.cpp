#include "reason_text.h"

#include <QCoreApplication>
#include <cstring>

#include "decoded_name.h"

namespace {

// The texts of this file, under one translation context.
class ReasonText {
    Q_DECLARE_TR_FUNCTIONS(ReasonText)
};

// "ENOENT" for ENOENT: the name a person can look up, next to the system's own message.
QString ErrnoName(int error) {
    const char* name = strerrorname_np(error);
    return name != nullptr ? QString::fromLatin1(name) : QString::number(error);
}

// The track number an entry lost, with its disc or side.
QString TrackNumberOnly(const kestrava::AlbumTrack& track) {
    if (track.side != '\0') {
        return ReasonText::tr("только номер: сторона %1, дорожка %2")
            .arg(QLatin1Char(track.side))
            .arg(track.number);
    }
    if (track.disc != 0) {
        return ReasonText::tr("только номер: диск %1, дорожка %2")
            .arg(track.disc)
            .arg(track.number);
    }
    return ReasonText::tr("только номер дорожки %1").arg(track.number);
}

}  // namespace

QString DescribeReason(const kestrava::EntryReport& entry) {
    using kestrava::Outcome;
    using kestrava::Reason;
    if (entry.outcome == Outcome::LeftOut) {
        return entry.reason == Reason::OwnJournal
                   ? ReasonText::tr("оставлено: это журнал самого переименования")
                   : ReasonText::tr("оставлено по выбору");
    }
    if (entry.outcome == Outcome::NotReached) {
        return ReasonText::tr("не дошла очередь: переименование остановлено");
    }
    switch (entry.reason) {
        case Reason::None:
            return {};
        case Reason::TargetExists:
            return ReasonText::tr("файл с новым именем уже есть");
        case Reason::WouldBeHidden:
            return ReasonText::tr("новое имя начиналось бы с точки и скрыло бы файл");
        case Reason::UnusableName:
            return ReasonText::tr("новое имя было бы пустым, «.» или «..»");
        case Reason::SystemError:
            return ReasonText::tr("система отказала в переименовании (%1: %2)")
                .arg(ErrnoName(entry.error), SystemErrorText(entry.error));
        case Reason::OwnJournal:
            return ReasonText::tr("это журнал самого переименования");
        case Reason::FolderRenamesMayBeRefused:
            return ReasonText::tr(
                "эта файловая система может отказать в переименовании любой папки (fusefat "
                "отказывает)");
    }
    return {};
}

QString DescribeAlbumReason(const kestrava::EntryReport& entry) {
    using kestrava::AlbumReason;
    switch (entry.albumReason) {
        case AlbumReason::None:
            return {};
        case AlbumReason::TrackNumberOnly:
            return entry.track ? TrackNumberOnly(*entry.track) : QString();
        case AlbumReason::NoTrackNumber:
            return ReasonText::tr("нет номера дорожки");
        case AlbumReason::NotFolderNumbering:
            return ReasonText::tr("не подходит к нумерации папки");
        case AlbumReason::AloneInFolder:
            return ReasonText::tr("один в папке, нумерацию узнать не из чего");
        case AlbumReason::KeptByTitle:
            return ReasonText::tr("оставлено по тегу названия");
        case AlbumReason::KeptByArtist:
            return ReasonText::tr("оставлено по тегу исполнителя");
        case AlbumReason::ConfirmedByTrackTag:
            return ReasonText::tr("номер подтверждён тегом номера дорожки");
        case AlbumReason::WouldChangeAgain:
            return ReasonText::tr("изменилось бы снова при втором запуске");
    }
    return {};
}
