/*
 * Sorts indices rather than names: each name gets a collation key at its own index, the comparison
 * looks keys up by index, and the list passed in stays as it was.
 */
#include "reading_order.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <numeric>

#include "decoded_name.h"

ReadingOrder::ReadingOrder(const QLocale& locale) : collator_(locale) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(true);
}

std::vector<std::uint32_t> ReadingOrder::Of(const kestrava::NameList& names) const {
    // A key made once per name is far cheaper than asking the collator about every pair.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        keys.push_back(collator_.sortKey(Decoded(names[i])));
    }
    std::vector<std::uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byReading = keys[a].compare(keys[b]);
        // Names such as "A" and "a" can have equal keys; without this second comparison std::sort
        // could leave them in any order.
        return byReading != 0 ? byReading < 0 : names[a] < names[b];
    });
    return order;
}
