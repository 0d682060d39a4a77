#include "window_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>
#include <climits>

void InstallWindowLanguage(const QLocale& locale) {
    // The texts are written in Russian; the Russian translation adds the plural forms of counts.
    const bool english = locale.language() == QLocale::English;
    static QTranslator windowTexts;
    static QTranslator qtTexts;
    QCoreApplication::removeTranslator(&windowTexts);
    QCoreApplication::removeTranslator(&qtTexts);
    if (windowTexts.load(english ? QStringLiteral(":/i18n/kestrava_en")
                                 : QStringLiteral(":/i18n/kestrava_ru"))) {
        QCoreApplication::installTranslator(&windowTexts);
    }
    // Qt's own buttons ("Show Details...") in the same language, where installed.
    if (!english && qtTexts.load(QStringLiteral("qtbase_ru"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
}

namespace {

// The plural rules take an int; counts above INT_MAX do not occur in a library.
int PluralNumber(qsizetype count) {
    return static_cast<int>(std::min<qsizetype>(count, INT_MAX));
}

}  // namespace

QString FileCount(qsizetype count) {
    return QCoreApplication::translate("FileCount", "%n файлов", nullptr, PluralNumber(count));
}

QString TreeFileCount(qsizetype files, qsizetype folders) {
    return QCoreApplication::translate("FileCount", "%1 в %n папках", nullptr,
                                       PluralNumber(folders))
        .arg(FileCount(files));
}
