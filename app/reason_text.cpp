/*
 * Turns the codes of a rename report into Russian phrases for display. Each public function reads
 * its own part of an EntryReport (outcome and reason, album reason, padding, portable changes) and
 * returns an empty string when that part has nothing to say, so a caller can ask for them
 * independently. The helpers above them build the phrases that need values filled in, such as
 * track numbers, errno names or lists of characters.
 */
#include "reason_text.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstring>
#include <string_view>

#include "decoded_name.h"
#include "naming/portable_names.h"

namespace {

// The texts of this file, under one translation context.
class ReasonText {
    Q_DECLARE_TR_FUNCTIONS(ReasonText)
};

// "ENOENT" for ENOENT: the name a person can look up, next to the system's own message.
QString ErrnoName(int error) {
    // A GNU extension that returns null for a number it does not know; the bare number is shown
    // then.
    const char* name = strerrorname_np(error);
    return name != nullptr ? QString::fromLatin1(name) : QString::number(error);
}

// The track number an entry lost, with its disc or side.
QString TrackNumberOnly(const kestrava::AlbumTrack& track) {
    // '\0' means no side and 0 means no disc. The side is asked first, so it wins where both are
    // set: side B, track 3 gives "только номер: сторона B, дорожка 3".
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

// The characters FAT and Windows refuse in a name that `name` holds, each once: those the
// portable rule took out or replaced.
QString RefusedCharactersIn(std::string_view name) {
    QStringList found;
    // Walking the refused characters rather than the name lists each one once, in the table's
    // order, however often the name repeats it.
    for (const char refused : kestrava::kRefusedPrintableCharacters) {
        if (name.find(refused) != std::string_view::npos) {
            found << ReasonText::tr("«%1»").arg(QLatin1Char(refused));
        }
    }
    return found.join(' ');
}

// One phrase for one kind of change; `name` is the entry's name before the run.
QString DescribePortableChange(kestrava::PortableChange kind, std::string_view name) {
    using kestrava::PortableChange;
    switch (kind) {
        case PortableChange::ReplacedCharacters: {
            const QString characters = RefusedCharactersIn(name);
            // The name may hold none of the listed characters although the change was reported;
            // the general wording avoids a dangling "без".
            return characters.isEmpty() ? ReasonText::tr("без символов, которых не берёт FAT")
                                        : ReasonText::tr("без %1").arg(characters);
        }
        case PortableChange::RemovedControls:
            return ReasonText::tr("без управляющих символов");
        case PortableChange::Composed:
            return ReasonText::tr("буквы со значками (é, ё) записаны одним знаком");
        case PortableChange::TrailingDotsOrSpaces:
            return ReasonText::tr("без точек и пробелов в конце");
        case PortableChange::ReservedName:
            return ReasonText::tr("«_» после имени устройства");
        case PortableChange::Prefixed:
            return ReasonText::tr("«_»: иначе имя было бы пустым");
        case PortableChange::Shortened:
            return ReasonText::tr("укорочено до 255 знаков");
        case PortableChange::LookAlikes:
            return ReasonText::tr(
                "похожие знаки там, где иначе ничего бы не осталось (？ вместо ?)");
    }
    // Reached only by a value outside the cases above. With no default in the switch, a compiler
    // that checks enum switches can point out a newly added kind.
    return {};
}

}  // namespace

QString DescribeReason(const kestrava::EntryReport& entry) {
    using kestrava::Outcome;
    using kestrava::Reason;
    // The outcome is judged before the reason: an entry left out or not reached gets its text here
    // and never comes to the switch below. That is why OwnJournal is worded twice, once for an
    // entry left out and once for any other outcome.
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
            // With portable naming on, the clash is described as one on the stick, since no file
            // with that very name need exist in the folder.
            return entry.portable ? ReasonText::tr("на флешке новое имя совпало бы с другим")
                                  : ReasonText::tr("файл с новым именем уже есть");
        case Reason::WouldBeHidden:
            return ReasonText::tr("новое имя начиналось бы с точки и скрыло бы файл");
        case Reason::UnusableName:
            return ReasonText::tr("новое имя было бы пустым, «.» или «..»");
        case Reason::SystemError:
            // Both values go into one arg call, which fills the markers in a single pass, so a
            // percent sign in the system's message cannot be taken for a marker.
            return ReasonText::tr("система отказала в переименовании (%1: %2)")
                .arg(ErrnoName(entry.error), SystemErrorText(entry.error));
        case Reason::GoneMeanwhile:
            return ReasonText::tr("другая программа тем временем переместила или удалила его");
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
            // The track is optional in the report; without it there is no number to show and the
            // text stays empty.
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

QString DescribePadReason(const kestrava::EntryReport& entry) {
    using kestrava::PadReason;
    // No pad record means there is nothing to tell about padding for this entry.
    if (!entry.pad) {
        return {};
    }
    switch (entry.pad->reason) {
        case PadReason::Padded: {
            // A Padded entry has to come with a track, which supplies the side, disc and number.
            // The order of choice is that of TrackNumberOnly: disc 2, track 5 without a side gives
            // "диск 2, номер дорожки 5 выровнен".
            const kestrava::AlbumTrack& track = *entry.pad->track;
            if (track.side != '\0') {
                return ReasonText::tr("сторона %1, номер дорожки %2 выровнен")
                    .arg(QLatin1Char(track.side))
                    .arg(track.number);
            }
            if (track.disc != 0) {
                return ReasonText::tr("диск %1, номер дорожки %2 выровнен")
                    .arg(track.disc)
                    .arg(track.number);
            }
            return ReasonText::tr("номер дорожки %1 выровнен").arg(track.number);
        }
        case PadReason::AtWidth:
        // A missing number is passed over in silence here, while DescribeAlbumReason does mention
        // it.
        case PadReason::NoTrackNumber:
            return {};
        case PadReason::NotFolderNumbering:
            return ReasonText::tr("не подходит к нумерации папки");
        case PadReason::AloneInFolder:
            return ReasonText::tr("один в папке, нумерацию узнать не из чего");
        case PadReason::KeptByTitle:
            return ReasonText::tr("оставлено по тегу названия");
        case PadReason::KeptByArtist:
            return ReasonText::tr("оставлено по тегу исполнителя");
        case PadReason::WouldChangeAgain:
            return ReasonText::tr("изменилось бы снова при втором запуске");
    }
    return {};
}

QString DescribePortableChanges(const kestrava::EntryReport& entry) {
    if (!entry.portable) {
        return {};
    }
    QStringList said;
    // The phrases follow the order of this table, not the order in which the changes were made.
    for (const kestrava::PortableChange kind : kestrava::kPortableChangeKinds) {
        if (entry.portable->changes.Has(kind)) {
            // The old name is passed because the refused characters are looked for in it; the new
            // one has already lost them.
            said << DescribePortableChange(kind, entry.name);
        }
    }
    QString text;
    if (!said.isEmpty()) {
        text = ReasonText::tr("для флешки: %1").arg(said.join(QStringLiteral(", ")));
    }
    if (!entry.portable->validUtf8) {
        // Only the ASCII characters were looked at: a stick may still refuse the rest.
        const QString notUtf8 = ReasonText::tr("имя не в UTF-8: флешка может его не принять");
        // The UTF-8 note stands alone, without the "для флешки" prefix, when no change was found;
        // otherwise it follows the list after a semicolon.
        text = text.isEmpty() ? notUtf8 : text + QStringLiteral("; ") + notUtf8;
    }
    return text;
}
