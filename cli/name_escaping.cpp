#include "name_escaping.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace kestrava::cli {
namespace {

// Characters that move the cursor, change the terminal's state, break the line or reorder the
// text around them (controls, line and paragraph separators, bidirectional formatting), and
// characters that show as nothing (format characters, joiners, variation selectors, tags...), so
// that two names that look alike may differ by them.
bool Unprintable(UChar32 c) {
    constexpr std::uint32_t kEscapedCategories =
        U_GC_CC_MASK | U_GC_CF_MASK | U_GC_ZL_MASK | U_GC_ZP_MASK;
    return (U_GET_GC_MASK(c) & kEscapedCategories) != 0 ||
           u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

void AppendFormatted(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(length));
}

// Calls `valid(c, bytes)` for each code point of strict UTF-8 in `text` (no overlong forms, no
// surrogates, nothing above U+10FFFF) and `invalid(byte)` for each byte that is not part of one.
template <typename Valid, typename Invalid>
void Decode(std::string_view text, Valid valid, Invalid invalid) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        UChar32 c = 0;
        U8_NEXT(bytes, pos, text.size(), c);
        if (c >= 0) {
            valid(c, text.substr(start, pos - start));
            continue;
        }
        // ICU skips the longest start of a sequence; none of its bytes starts a valid one.
        for (std::size_t i = start; i < pos; ++i) {
            invalid(bytes[i]);
        }
    }
}

}  // namespace

std::string EscapeForTerminal(std::string_view name) {
    // Most names are printable ASCII, which needs neither decoding nor a look-up.
    const bool plain = std::all_of(name.begin(), name.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F && c != '\\'; });
    if (plain) {
        return std::string(name);
    }
    std::string out;
    out.reserve(name.size());
    Decode(
        name,
        [&](UChar32 c, std::string_view bytes) {
            if (c == '\\') {
                out += "\\\\";
            } else if (c < 0x20 || c == 0x7F) {
                AppendFormatted(out, "\\x%02X", static_cast<unsigned>(c));
            } else if (c >= 0x80 && Unprintable(c)) {
                AppendFormatted(out, "\\u{%04X}", static_cast<unsigned>(c));
            } else {
                out += bytes;
            }
        },
        [&](std::uint8_t byte) { AppendFormatted(out, "\\x%02X", byte); });
    return out;
}

std::string QuotedForTerminal(std::string_view name) {
    std::string quoted(1, '\'');
    quoted += EscapeForTerminal(name);
    quoted += '\'';
    return quoted;
}

std::string ToUtf8Lossy(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    Decode(
        name, [&](UChar32, std::string_view bytes) { out += bytes; },
        [&](std::uint8_t) { out += "\xEF\xBF\xBD"; });
    return out;
}

}  // namespace kestrava::cli
