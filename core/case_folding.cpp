/*
 * Folds names to lower case directly in their UTF-8 bytes, and flips one ASCII letter to give a
 * second spelling of a name. Both work on a copy and decode nothing. A folded letter keeps its
 * byte count, so the pairs can be rewritten in place and the result is as long as the input.
 */
#include "case_folding.h"

namespace kestrava {
namespace {

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

}  // namespace

std::string FoldedCase(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and miss the ranges below.
        const auto byte = static_cast<unsigned char>(folded[i]);
        if (InRange(byte, 'A', 'Z')) {
            folded[i] = static_cast<char>(byte + ('a' - 'A'));
            continue;
        }
        if (i + 1 == folded.size()) {
            break;
        }
        const auto next = static_cast<unsigned char>(folded[i + 1]);
        // Both bytes are written because the lead can change too: D0 A0 (U+0420) becomes D1 80
        // (U+0440), its trail dropping by 0x20.
        const auto set = [&](unsigned char lead, unsigned int trail) {
            folded[i] = static_cast<char>(lead);
            folded[i + 1] = static_cast<char>(trail);
        };
        if (byte == 0xC3 && InRange(next, 0x80, 0x9E) && next != 0x97) {
            set(0xC3, next + 0x20u);  // U+00C0..U+00DE, not U+00D7 (multiplication sign)
        } else if (byte == 0xCE && InRange(next, 0x91, 0x9F)) {
            set(0xCE, next + 0x20u);  // Greek U+0391..U+039F
        } else if (byte == 0xCE && InRange(next, 0xA0, 0xA9) && next != 0xA2) {
            set(0xCF, next - 0x20u);  // Greek U+03A0..U+03A9
        } else if (byte == 0xD0 && InRange(next, 0x80, 0x8F)) {
            set(0xD1, next + 0x10u);  // Cyrillic U+0400..U+040F
        } else if (byte == 0xD0 && InRange(next, 0x90, 0x9F)) {
            set(0xD0, next + 0x20u);  // Cyrillic U+0410..U+041F
        } else if (byte == 0xD0 && InRange(next, 0xA0, 0xAF)) {
            set(0xD1, next - 0x20u);  // Cyrillic U+0420..U+042F
        }
        // A lead byte is never a trail byte: the pair is skipped whole.
        i += byte >= 0xC0 ? 1 : 0;
    }
    return folded;
}

std::optional<std::string> WithFirstLetterCaseSwapped(std::string_view name) {
    std::string swapped(name);
    // Bytes outside ASCII are passed over like digits: "01 Song" gives "01 song", and "01" gives
    // nullopt.
    for (char& c : swapped) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - ('a' - 'A'));
            return swapped;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
            return swapped;
        }
    }
    return std::nullopt;
}

}  // namespace kestrava
