/*
 * Converts byte strings to hex text and back, so that FromHex undoes ToHex for every byte value,
 * zero and newline included.
 */
#include "journal/hex_bytes.h"

namespace kestrava {

std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    // Unsigned, since a negative char would shift to a negative index into kDigits.
    for (const unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

std::optional<std::string> FromHex(std::string_view hex) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    // Even length keeps hex[i + 1] in range below; empty input passes and yields an empty string,
    // not nullopt.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "e9" gives 14 * 16 + 9 = 233.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

}  // namespace kestrava
