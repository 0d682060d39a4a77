// Orders names as a person reads them in the user's language: letters case aside, numbers by
// value ("Disc 2" before "Disc 10"), accents next to their letter; names that read alike by their
// bytes.
//
// The language's collator decides, but asking it about every pair of 100,000 names costs far
// more than reading them. So a name of printable ASCII and Russian letters alone, nearly every
// name in a music library here, gets a short key built from the order the collator gives those
// characters and numbers, and such names are radix-sorted by their keys in time linear in their
// length. Other names (accents, other scripts, bytes that are not UTF-8) are sorted with the
// collator, and the two runs merged with it. Languages whose order of ASCII is more than that of
// single characters (Czech "ch", Danish "aa"...) keep the collator for every name.
#pragma once

#include <QCollator>
#include <QLocale>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "name_list.h"

class ReadingOrder {
public:
    explicit ReadingOrder(const QLocale& locale);

    // The indices of `names`, in reading order.
    std::vector<std::uint32_t> Of(const kestrava::NameList& names);

private:
    // A name with the offset of its key.
    struct Keyed {
        std::uint32_t key;
        std::uint32_t name;
    };

    // Writes the key of `name` and its end (a 0 byte) at `out`, and returns where it ends;
    // nullptr when the name needs the collator.
    char* WriteKey(std::string_view name, char* out) const;
    // Sorts `items` by their keys from byte `depth` on (most significant byte first), names
    // whose keys are equal by their bytes.
    static void SortByKeys(std::span<Keyed> items, std::span<Keyed> scratch, std::size_t depth,
                           const char* keys, const kestrava::NameList& names);

    static constexpr char32_t kAscii = 0x80;
    // Ё to ё: the Russian alphabet in both cases, and a few letters of its neighbours.
    static constexpr char32_t kFirstCyrillic = 0x401;
    static constexpr char32_t kLastCyrillic = 0x451;

    std::uint8_t& WeightOf(char32_t c);

    QCollator collator_;
    // Each character's place in the collator's order (1 and up, equal for characters it does
    // not tell apart, every digit at the place of numbers); 0 where the collator must decide.
    std::array<std::uint8_t, kAscii> ascii_{};
    std::array<std::uint8_t, kLastCyrillic - kFirstCyrillic + 1> cyrillic_{};
    bool keyable_ = false;  // whether the language's order of ASCII is that of its characters
    // Kept from one directory to the next, so that a big one does not fault in fresh memory.
    std::vector<char> keys_;
    std::vector<Keyed> keyed_;
    std::vector<Keyed> scratch_;
};
