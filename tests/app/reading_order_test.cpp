// The directory list's order: as a person reads the names in their language, numbers by value,
// case aside; names that read alike in the order of their bytes.
#include "reading_order.h"

#include <QTest>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// ReadingOrder yields positions in the list rather than names, so each one is looked up again to
// give strings a row can be compared with.
Names ByReadingOrder(const Names& names, const QLocale& locale) {
    kestrava::NameList list;
    for (const std::string& name : names) {
        list.Add(name);
    }
    Names sorted;
    for (const std::uint32_t i : ReadingOrder(locale).Of(list)) {
        sorted.emplace_back(list[i]);
    }
    return sorted;
}

}  // namespace

// Lets QVariant carry Names through addColumn and QFETCH; the macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Names)

class ReadingOrderTest : public QObject {
    Q_OBJECT

private slots:
    // A row holds only the expected order, and sorts() makes its input from that.
    void sorts_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Names>("expected");
        // 300 digits overflow every built-in integer; a 9 put in front makes 301, hence the larger
        // value.
        const std::string longNumber(300, '7');
        QTest::newRow("numbers by value, leading zeros aside") << QLocale(QLocale::English)
                                                               << Names{"Disc",
                                                                        "Disc 0",
                                                                        "Disc 00",
                                                                        "Disc 02",
                                                                        "disc 2",
                                                                        "Disc 2 a",
                                                                        "Disc 2a",
                                                                        "Disc 10",
                                                                        "Disc " + longNumber,
                                                                        "Disc 9" + longNumber};
        // "Abc" and "abc" tie, and A (0x41) comes before a (0x61); plain byte order would put
        // "ABD" ahead of "abba".
        QTest::newRow("case aside, then bytes")
            << QLocale(QLocale::English) << Names{"abba", "Abc", "abc", "ABD", "b"};
        QTest::newRow("accents beside their letter")
            << QLocale(QLocale::French) << Names{"cote", "coté", "côte", "côté", "d"};
        // By code point ё (U+0451) follows я (U+044F), which would put "ёж" after "жук".
        QTest::newRow("Russian: ё as е, case aside")
            << QLocale(QLocale::Russian) << Names{"ёж", "Ежи", "Ёжик", "жук", "Яблоко"};
        QTest::newRow("Czech: ch after h")
            << QLocale(QLocale::Czech) << Names{"ha", "hz", "cha", "i"};
        // Bytes that are not UTF-8 read as replacement marks: after letters, ties by bytes.
        QTest::newRow("invalid UTF-8 kept, ordered by bytes")
            << QLocale(QLocale::English) << Names{"a", "b", "\xfe", "\xff"};
    }
    void sorts() {
        QFETCH(QLocale, locale);
        QFETCH(Names, expected);
        Names shuffled(expected.rbegin(), expected.rend());
        // Five names reversed, e d c b a, become c d e b a. A row needs at least three names: with
        // two, this swap restores the expected order and a sort that did nothing would pass.
        std::swap(shuffled.front(), shuffled[shuffled.size() / 2]);
        QCOMPARE(ByReadingOrder(shuffled, locale), expected);
    }
};

QTEST_MAIN(ReadingOrderTest)
#include "reading_order_test.moc"
