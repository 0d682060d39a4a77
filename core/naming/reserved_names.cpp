/*
 * Finds whether a file name begins with a name Windows keeps for a device, and how long that part
 * is. ReservedNameLength cuts the name at its first dot, drops trailing spaces and compares the
 * rest with the fixed tables here, ignoring ASCII case.
 */
#include "naming/reserved_names.h"

#include <algorithm>
#include <iterator>

namespace kestrava::portable {
namespace {

// Reserved device names: these whole, or one of the prefixes followed by one digit 0-9 or one
// superscript digit (current Windows reserves COM0 and LPT0 as well).
constexpr std::string_view kDeviceNames[] = {"CON", "PRN", "AUX", "NUL"};
constexpr std::string_view kNumberedDevicePrefixes[] = {"COM", "LPT"};
// In UTF-8 each of these is two bytes long, so the one-byte test for '0' to '9' cannot cover them.
constexpr std::string_view kSuperscriptDigits[] = {"\u00B9", "\u00B2", "\u00B3"};

// Folds `text` only, so `upper` must already be in upper case; bytes other than a-z have to match
// exactly.
bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view upper) {
    return std::equal(text.begin(), text.end(), upper.begin(), upper.end(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
    });
}

bool IsNumberedDevice(std::string_view base) {
    // Guards the cuts below, since substr(3) throws on a base shorter than three bytes.
    if (base.size() < 4) {
        return false;
    }
    const std::string_view prefix = base.substr(0, 3);
    const std::string_view number = base.substr(3);
    const auto isPrefix = [&](std::string_view device) {
        return EqualsIgnoringAsciiCase(prefix, device);
    };
    const auto isNumber = [&](std::string_view digit) { return number == digit; };
    return std::any_of(std::begin(kNumberedDevicePrefixes), std::end(kNumberedDevicePrefixes),
                       isPrefix) &&
           ((number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
            std::any_of(std::begin(kSuperscriptDigits), std::end(kSuperscriptDigits), isNumber));
}

}  // namespace

std::size_t ReservedNameLength(std::string_view name) {
    std::string_view base = name.substr(0, name.find('.'));
    // For a base of spaces alone, npos + 1 wraps to 0 and the empty base matches no device. "con
    // .txt" leaves "con", so the result is 3.
    base = base.substr(0, base.find_last_not_of(' ') + 1);
    const auto isDevice = [&](std::string_view device) {
        return EqualsIgnoringAsciiCase(base, device);
    };
    const bool reserved = std::any_of(std::begin(kDeviceNames), std::end(kDeviceNames), isDevice) ||
                          IsNumberedDevice(base);
    return reserved ? base.size() : 0;
}

}  // namespace kestrava::portable
