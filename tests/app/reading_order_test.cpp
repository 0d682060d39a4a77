// The directory list's order against the collator it stands for: for every language, any mix of
// names sorts exactly as the collator (numbers by value, case aside, bytes last) sorts them.
#include "reading_order.h"

#include <QCollator>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Sorted as the window sorted before keys were used: the collator on every pair.
std::vector<std::string> ByCollator(const std::set<std::string>& names, const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<std::string> sorted(names.begin(), names.end());
    std::stable_sort(sorted.begin(), sorted.end(), [&](const std::string& a, const std::string& b) {
        const int byReading = collator.compare(QFile::decodeName(QByteArray::fromStdString(a)),
                                               QFile::decodeName(QByteArray::fromStdString(b)));
        return byReading != 0 ? byReading < 0 : a < b;
    });
    return sorted;
}

std::vector<std::string> ByReadingOrder(const std::set<std::string>& names, const QLocale& locale) {
    kestrava::NameList list;
    for (const std::string& name : names) {
        list.Add(name);
    }
    std::vector<std::string> sorted;
    for (const std::uint32_t i : ReadingOrder(locale).Of(list)) {
        sorted.emplace_back(list[i]);
    }
    return sorted;
}

// Names as a music library has them, and worse: Latin and Cyrillic words, numbers with and
// without leading zeros, every printable ASCII character, and now and then another letter or a
// byte that is not UTF-8 (`foreignShare` of the pieces).
std::set<std::string> RandomNames(std::mt19937& random, int count, double foreignShare) {
    static const std::vector<std::string> words = {
        "a", "A", "b",      "ch",   "CH",    "h", "i", "aa", "z", "ij", "y", "v", "w",
        "I", "ı", "disc",   "Disc", "track", " ", " ", "-",  "_", ".",  "(", ")", "&",
        "'", "#", "е",      "Е",    "ё",     "Ё", "и", "й",  "Й", "я",  "Я", "ж", "ъ",
        "ь", "Ъ", "альбом", "Диск", "і",     "ї", "ґ", "є",  "ў", "ѐ"};
    static const std::vector<std::string> foreign = {
        "é", "Ä", "ä", "ß", "ø", "å", "\xff", "\xc3", "\xd0", "ı", "İ", "ñ", "\t", "ә", "ѣ"};
    std::uniform_real_distribution<double> chance(0, 1);
    std::set<std::string> names;
    while (static_cast<int>(names.size()) < count) {
        std::string name;
        const int pieces = std::uniform_int_distribution<int>(1, 6)(random);
        for (int piece = 0; piece < pieces; ++piece) {
            const double pick = chance(random);
            if (pick < foreignShare) {
                name += foreign[random() % foreign.size()];
            } else if (pick < 0.35) {
                const int digits = std::uniform_int_distribution<int>(1, 4)(random);
                for (int d = 0; d < digits; ++d) {
                    name += static_cast<char>('0' + random() % (d == 0 ? 3 : 10));
                }
            } else if (pick < 0.5) {
                name += static_cast<char>(' ' + random() % 95);  // any printable character
            } else {
                name += words[random() % words.size()];
            }
        }
        names.insert(name);
    }
    return names;
}

}  // namespace

class ReadingOrderTest : public QObject {
    Q_OBJECT

private slots:
    void sortsAsTheCollator_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("foreignShare");
        for (const QLocale::Language language :
             {QLocale::English, QLocale::Russian, QLocale::Ukrainian, QLocale::Belarusian,
              QLocale::Kazakh, QLocale::German, QLocale::French, QLocale::Italian, QLocale::Spanish,
              QLocale::Portuguese, QLocale::Dutch, QLocale::Polish,
              // Latin letters sorted otherwise than one by one: the collator alone.
              QLocale::Czech, QLocale::Danish, QLocale::Turkish, QLocale::Lithuanian,
              QLocale::Hungarian}) {
            const QLocale locale(language);
            const QByteArray name = QLocale::languageToString(language).toUtf8();
            QTest::newRow(name + ", Latin and Cyrillic only") << locale << 0.0;
            QTest::newRow(name + ", a few others") << locale << 0.01;
            QTest::newRow(name + ", many others") << locale << 0.15;
        }
    }
    void sortsAsTheCollator() {
        QFETCH(QLocale, locale);
        QFETCH(double, foreignShare);
        std::mt19937 random(20261215);
        const std::set<std::string> names = RandomNames(random, 1500, foreignShare);
        const std::vector<std::string> expected = ByCollator(names, locale);
        const std::vector<std::string> sorted = ByReadingOrder(names, locale);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QVERIFY2(sorted[i] == expected[i],
                     qPrintable(QStringLiteral("at %1: \"%2\", the collator has \"%3\"")
                                    .arg(i)
                                    .arg(QString::fromStdString(sorted[i]),
                                         QString::fromStdString(expected[i]))));
        }
    }

    // Numbers by value whatever their length, leading zeros aside; the rest by the bytes.
    void numbers() {
        const std::string longNumber(300, '7');
        const std::set<std::string> names = {"Disc 10",
                                             "disc 2",
                                             "Disc 02",
                                             "Disc 0",
                                             "Disc 00",
                                             "Disc 9" + longNumber,
                                             "Disc " + longNumber,
                                             "Disc 2a",
                                             "Disc 2 a",
                                             "Disc",
                                             "Disc-1"};
        const std::vector<std::string> sorted = ByReadingOrder(names, QLocale(QLocale::English));
        QCOMPARE(sorted, ByCollator(names, QLocale(QLocale::English)));
        const std::vector<std::string> first = {"Disc",   "Disc 0",   "Disc 00", "Disc 02",
                                                "disc 2", "Disc 2 a", "Disc 2a", "Disc 10"};
        QCOMPARE(std::vector<std::string>(sorted.begin(), sorted.begin() + 8), first);
    }
};

QTEST_MAIN(ReadingOrderTest)
#include "reading_order_test.moc"
