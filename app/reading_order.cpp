#include "reading_order.h"

#include <QCollatorSortKey>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>

#include "decoded_name.h"

namespace {

// Languages whose collation orders ASCII character by character (no contractions, no letters
// made equal, no special case mapping), checked against the collator by the tests.
bool OrdersAsciiByCharacters(QLocale::Language language) {
    switch (language) {
        case QLocale::English:
        case QLocale::Russian:
        case QLocale::Ukrainian:
        case QLocale::Belarusian:
        case QLocale::Kazakh:
        case QLocale::German:
        case QLocale::French:
        case QLocale::Italian:
        case QLocale::Spanish:
        case QLocale::Portuguese:
        case QLocale::Dutch:
        case QLocale::Polish:
            return true;
        default:
            return false;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

ReadingOrder::ReadingOrder(const QLocale& locale)
    : collator_(locale), keyable_(OrdersAsciiByCharacters(locale.language())) {
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    collator_.setNumericMode(true);
    if (!keyable_) {
        return;
    }
    // The characters in the collator's order, "0" standing for every number.
    std::vector<char32_t> characters;
    for (char32_t c = ' '; c <= '~'; ++c) {
        if (!IsDigit(static_cast<char>(c)) || c == '0') {
            characters.push_back(c);
        }
    }
    for (char32_t c = kFirstCyrillic; c <= kLastCyrillic; ++c) {
        characters.push_back(c);
    }
    const auto text = [](char32_t c, const char* after = "") {
        return QString::fromUcs4(&c, 1) + QLatin1String(after);
    };
    std::stable_sort(characters.begin(), characters.end(), [&](char32_t a, char32_t b) {
        return collator_.compare(text(a), text(b)) < 0;
    });
    std::uint8_t weight = 0;
    char32_t last = 0;  // the last character given a weight of its own
    for (const char32_t c : characters) {
        const int order = weight == 0 ? 1 : collator_.compare(text(last), text(c));
        if (order != 0) {
            // Letters told apart only by an accent ("е" and "ё") are equal until every letter
            // of both names has been compared: such a letter leaves its name to the collator.
            if (weight != 0 && collator_.compare(text(last, "b"), text(c, "a")) > 0) {
                continue;
            }
            ++weight;
            last = c;
        }
        WeightOf(c) = weight;
    }
    for (char digit = '1'; digit <= '9'; ++digit) {
        WeightOf(static_cast<char32_t>(digit)) = WeightOf('0');
    }
}

std::uint8_t& ReadingOrder::WeightOf(char32_t c) {
    return c < kAscii ? ascii_[c] : cyrillic_[c - kFirstCyrillic];
}

void ReadingOrder::SortByKeys(std::span<Keyed> items, std::span<Keyed> scratch, std::size_t depth,
                              const char* keys, const kestrava::NameList& names) {
    const auto byBytes = [&](const Keyed& a, const Keyed& b) {
        return names[a.name] < names[b.name];
    };
    constexpr std::size_t kSmall = 32;
    for (;;) {
        if (items.size() < kSmall) {
            std::sort(items.begin(), items.end(), [&](const Keyed& a, const Keyed& b) {
                const int byKey = std::strcmp(keys + a.key + depth, keys + b.key + depth);
                return byKey != 0 ? byKey < 0 : byBytes(a, b);
            });
            return;
        }
        std::array<std::size_t, 257> starts{};
        for (const Keyed& item : items) {
            ++starts[static_cast<unsigned char>(keys[item.key + depth]) + 1];
        }
        if (starts[1] == items.size()) {
            std::sort(items.begin(), items.end(), byBytes);  // every key ends here: all equal
            return;
        }
        const auto same = std::find(starts.begin() + 1, starts.end(), items.size());
        if (same != starts.end()) {
            ++depth;  // one byte for all: nothing to move
            continue;
        }
        for (std::size_t byte = 1; byte < starts.size(); ++byte) {
            starts[byte] += starts[byte - 1];
        }
        std::array<std::size_t, 256> next{};
        std::copy(starts.begin(), starts.end() - 1, next.begin());
        for (const Keyed& item : items) {
            scratch[next[static_cast<unsigned char>(keys[item.key + depth])]++] = item;
        }
        std::copy(scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(items.size()),
                  items.begin());
        // Keys that end here are equal; the rest go on with their next byte.
        std::sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(starts[1]), byBytes);
        for (std::size_t byte = 1; byte < 256; ++byte) {
            const std::size_t size = starts[byte + 1] - starts[byte];
            if (size > 1) {
                SortByKeys(items.subspan(starts[byte], size), scratch, depth + 1, keys, names);
            }
        }
        return;
    }
}

char* ReadingOrder::WriteKey(std::string_view name, char* out) const {
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= kAscii) {
            // A Cyrillic letter is two bytes of UTF-8: 110xxxxx 10xxxxxx.
            const char32_t letter =
                i + 1 < name.size() && (c & 0xE0) == 0xC0 && (name[i + 1] & 0xC0) == 0x80
                    ? ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3Fu)
                    : 0;
            const bool cyrillic = letter >= kFirstCyrillic && letter <= kLastCyrillic;
            const std::uint8_t weight = cyrillic ? cyrillic_[letter - kFirstCyrillic] : 0;
            if (weight == 0) {
                return nullptr;
            }
            *out++ = static_cast<char>(weight);
            i += 2;
            continue;
        }
        const std::uint8_t weight = ascii_[c];
        if (weight == 0) {
            return nullptr;
        }
        *out++ = static_cast<char>(weight);
        if (!IsDigit(name[i])) {
            ++i;
            continue;
        }
        // A number: its place, then its length and digits without leading zeros, so that a
        // longer number sorts later and equal lengths compare digit by digit.
        while (i + 1 < name.size() && name[i] == '0' && IsDigit(name[i + 1])) {
            ++i;
        }
        std::size_t end = i;
        while (end < name.size() && IsDigit(name[end])) {
            ++end;
        }
        // The collator splits numbers longer than 254 digits; such names are left to it.
        if (end - i > 254) {
            return nullptr;
        }
        *out++ = static_cast<char>(end - i);
        out = std::copy(name.begin() + static_cast<std::ptrdiff_t>(i),
                        name.begin() + static_cast<std::ptrdiff_t>(end), out);
        i = end;
    }
    *out++ = '\0';
    return out;
}

std::vector<std::uint32_t> ReadingOrder::Of(const kestrava::NameList& names) {
    // Names with keys, radix-sorted. A key takes at most twice its name's bytes and a NUL
    // (a one-digit number takes three); the buffers stay for the next directory.
    std::vector<Keyed>& keyed = keyed_;
    std::vector<std::uint32_t> others;
    keyed.clear();
    if (keyable_) {
        keys_.resize(std::max(keys_.size(), 2 * names.byteCount()));
        char* end = keys_.data();
        for (std::uint32_t i = 0; i < names.size(); ++i) {
            char* const start = end;
            end = WriteKey(names[i], start);
            if (end != nullptr) {
                keyed.push_back({static_cast<std::uint32_t>(start - keys_.data()), i});
            } else {
                end = start;
                others.push_back(i);
            }
        }
    } else {
        others.resize(names.size());
        std::iota(others.begin(), others.end(), 0u);
    }
    scratch_.resize(std::max(scratch_.size(), keyed.size()));
    SortByKeys(keyed, scratch_, 0, keys_.data(), names);
    std::vector<std::uint32_t> order;
    order.reserve(names.size());
    if (others.empty()) {
        for (const Keyed& item : keyed) {
            order.push_back(item.name);
        }
        return order;
    }

    // The other names, by the collator.
    std::vector<QString> shown(names.size());
    const auto text = [&](std::uint32_t i) -> const QString& {
        if (shown[i].isNull()) {
            shown[i] = Decoded(names[i]);
        }
        return shown[i];
    };
    std::vector<QCollatorSortKey> sortKeys;
    sortKeys.reserve(others.size());
    for (const std::uint32_t i : others) {
        sortKeys.push_back(collator_.sortKey(text(i)));
    }
    std::vector<std::uint32_t> ranked(others.size());
    std::iota(ranked.begin(), ranked.end(), 0u);
    std::sort(ranked.begin(), ranked.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int byReading = sortKeys[a].compare(sortKeys[b]);
        return byReading != 0 ? byReading < 0 : names[others[a]] < names[others[b]];
    });

    // The two runs merged. A few collator names go where a binary search puts them; many
    // are merged side by side.
    const auto less = [&](std::uint32_t a, std::uint32_t b) {
        const int byReading = collator_.compare(text(a), text(b));
        return byReading != 0 ? byReading < 0 : names[a] < names[b];
    };
    auto fromKeys = keyed.begin();
    const double searchCost =
        static_cast<double>(others.size()) * std::log2(static_cast<double>(keyed.size()) + 2);
    const bool search = searchCost < static_cast<double>(keyed.size() + others.size());
    for (const std::uint32_t slot : ranked) {
        const std::uint32_t other = others[slot];
        const auto place =
            search
                ? std::lower_bound(fromKeys, keyed.end(), other,
                                   [&](const Keyed& k, std::uint32_t o) { return less(k.name, o); })
                : std::find_if(fromKeys, keyed.end(),
                               [&](const Keyed& k) { return !less(k.name, other); });
        for (; fromKeys != place; ++fromKeys) {
            order.push_back(fromKeys->name);
        }
        order.push_back(other);
    }
    for (; fromKeys != keyed.end(); ++fromKeys) {
        order.push_back(fromKeys->name);
    }
    return order;
}
