/*
 * Computes, appends and verifies the checksum that closes a journal line. The line number goes
 * into the checksum but is not stored as a field of its own, so a reader must count lines exactly
 * as the writer did.
 */
#include "journal/journal_line.h"

#include <zlib.h>

#include <charconv>

namespace kestrava {
namespace {

constexpr std::size_t kChecksumDigits = 8;

std::uint32_t Checksum(std::uint64_t number, std::string_view text) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    (void)error;  // 24 characters hold any 64-bit number
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(digits), static_cast<uInt>(end - digits));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(" "), 1);
    // A line is far below 4 GiB: one call takes it whole.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    return static_cast<std::uint32_t>(crc);
}

}  // namespace

void AppendCheckedLine(std::string& out, std::uint64_t number, std::string_view text) {
    out += text;
    out += ' ';
    char digits[kChecksumDigits + 1];
    const auto [end, error] =
        std::to_chars(digits, digits + sizeof digits, Checksum(number, text), 16);
    (void)error;  // eight hex digits hold any 32-bit number
    // Pads to the fixed width the reader cuts off: 1a2b becomes 00001a2b.
    out.append(kChecksumDigits - static_cast<std::size_t>(end - digits), '0');
    out.append(digits, end);
    out += '\n';
}

std::optional<std::string_view> CheckedLineText(std::uint64_t number, std::string_view line) {
    // The size test comes first, as the index would wrap on a shorter line.
    if (line.size() <= kChecksumDigits || line[line.size() - kChecksumDigits - 1] != ' ') {
        return std::nullopt;
    }
    const std::string_view digits = line.substr(line.size() - kChecksumDigits);
    const std::string_view text = line.substr(0, line.size() - kChecksumDigits - 1);
    std::uint32_t recorded = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), recorded, 16);
    // Written in lowercase only: any other spelling is damage.
    const bool lowercase = digits.find_first_not_of("0123456789abcdef") == std::string_view::npos;
    if (error != std::errc{} || end != digits.data() + digits.size() || !lowercase ||
        recorded != Checksum(number, text)) {
        return std::nullopt;
    }
    // A view into the caller's line, valid only as long as that buffer.
    return text;
}

}  // namespace kestrava
