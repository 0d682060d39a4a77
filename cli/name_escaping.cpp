#include "name_escaping.h"

#include <cstdio>

namespace kestrava::cli {
namespace {

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;  // bytes taken; 0 when the byte at the position starts no valid one
};

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
CodePoint DecodeAt(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t offset) {
        return static_cast<unsigned char>(text[pos + offset]);
    };
    const std::size_t left = text.size() - pos;
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (left < length || !InRange(byte(1), low, high)) {
        return {};
    }
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (!InRange(byte(i), 0x80, 0xBF)) {
            return {};
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    return {value, length};
}

// Characters that move the cursor, change the terminal's state, break the line or reorder the
// text around them.
bool RewritesTerminal(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// Characters that show as nothing, so that two names that look alike may differ by them: zero
// width spaces and joiners, the word joiner and invisible operators, the byte order mark.
bool Invisible(char32_t c) {
    return (c >= 0x200B && c <= 0x200D) || (c >= 0x2060 && c <= 0x2064) || c == 0xFEFF;
}

void AppendFormatted(std::string& out, const char* format, unsigned value) {
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace

std::string EscapeForTerminal(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t pos = 0; pos < name.size();) {
        const CodePoint c = DecodeAt(name, pos);
        if (c.length == 0) {
            AppendFormatted(out, "\\x%02X", static_cast<unsigned char>(name[pos]));
            ++pos;
            continue;
        }
        if (c.value == '\\') {
            out += "\\\\";
        } else if (c.value < 0x20 || c.value == 0x7F) {
            AppendFormatted(out, "\\x%02X", static_cast<unsigned>(c.value));
        } else if (RewritesTerminal(c.value) || Invisible(c.value)) {
            AppendFormatted(out, "\\u{%04X}", static_cast<unsigned>(c.value));
        } else {
            out.append(name.substr(pos, c.length));
        }
        pos += c.length;
    }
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
    for (std::size_t pos = 0; pos < name.size();) {
        const CodePoint c = DecodeAt(name, pos);
        if (c.length == 0) {
            out += "\xEF\xBF\xBD";
            ++pos;
        } else {
            out.append(name.substr(pos, c.length));
            pos += c.length;
        }
    }
    return out;
}

}  // namespace kestrava::cli
