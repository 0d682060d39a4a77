#include "naming/case_folding.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kestrava {
namespace {

bool IsAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void FoldAscii(std::string& name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
}

// `name` as UTF-16; nullopt when it is not valid UTF-8 (or too long for ICU's lengths).
std::optional<std::u16string> Utf16Of(std::string_view name) {
    if (name.size() > INT32_MAX) {
        return std::nullopt;
    }
    // UTF-16 never takes more code units than UTF-8 takes bytes.
    std::u16string text(name.size(), u'\0');
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(text.data(), static_cast<std::int32_t>(text.size()), &length, name.data(),
                  static_cast<std::int32_t>(name.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Calls `convert(buffer, capacity, status)`, ICU's way of filling a buffer, with a buffer
// grown to what it asks for; what it filled.
template <typename Char, typename Convert>
std::basic_string<Char> Filled(std::size_t guess, Convert convert) {
    std::basic_string<Char> out(guess, Char{});
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t length =
            convert(out.data(), static_cast<std::int32_t>(out.size()), status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.assign(static_cast<std::size_t>(length), Char{});
            continue;
        }
        out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
        return out;
    }
}

std::string Utf8Of(const std::u16string& text) {
    return Filled<char>(text.size() * 3, [&](char* out, std::int32_t capacity, UErrorCode& status) {
        std::int32_t length = 0;
        u_strToUTF8(out, capacity, &length, text.data(), static_cast<std::int32_t>(text.size()),
                    &status);
        return length;
    });
}

}  // namespace

std::string FoldedCase(std::string_view name) {
    std::string folded(name);
    // Most names are ASCII: folded without a conversion.
    if (IsAscii(name)) {
        FoldAscii(folded);
        return folded;
    }
    const std::optional<std::u16string> text = Utf16Of(name);
    if (!text) {
        FoldAscii(folded);
        return folded;
    }
    // Full folding may lengthen the text ("ß" to "ss"), at most threefold.
    const std::u16string foldedText = Filled<char16_t>(
        text->size() * 3, [&](char16_t* out, std::int32_t capacity, UErrorCode& status) {
            return u_strFoldCase(out, capacity, text->data(),
                                 static_cast<std::int32_t>(text->size()), U_FOLD_CASE_DEFAULT,
                                 &status);
        });
    return Utf8Of(foldedText);
}

std::optional<std::string> WithFirstAsciiLetterCaseSwapped(std::string_view name) {
    std::string swapped(name);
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

std::optional<std::string> WithFirstLetterCaseSwapped(std::string_view name) {
    if (std::optional<std::string> swapped = WithFirstAsciiLetterCaseSwapped(name)) {
        return swapped;
    }
    std::optional<std::u16string> text = IsAscii(name) ? std::nullopt : Utf16Of(name);
    if (!text) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < text->size();) {
        const std::size_t start = i;
        UChar32 letter = 0;
        U16_NEXT(text->data(), i, text->size(), letter);
        const UChar32 other = u_isupper(letter) ? u_tolower(letter) : u_toupper(letter);
        // Only a letter whose other case has as many code units can be put in its place.
        if (other != letter && static_cast<std::size_t>(U16_LENGTH(other)) == i - start) {
            std::size_t at = start;
            U16_APPEND_UNSAFE(text->data(), at, other);
            return Utf8Of(*text);
        }
    }
    return std::nullopt;
}

}  // namespace kestrava
