// The language the window speaks: Russian unless the user's locale asks for English.
#pragma once

#include <QtGlobal>

class QLocale;
class QString;

// Loads the window's texts for `locale` (English for English locales, Russian for every other)
// and Qt's own texts for the same language where installed. Call once the application exists.
void InstallWindowLanguage(const QLocale& locale);

// "1 файл", "2 файла", "5 файлов": a count of entries with the plural form its number takes.
QString FileCount(qsizetype count);
// "5 файлов в 1 папке", "1 файл в 3 папках": a tree's count, both numbers in their plural forms.
QString TreeFileCount(qsizetype files, qsizetype folders);
