// Sizes that the longer runs outside CI raise through the environment.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

namespace kestrava::testing {

// The number in the environment variable `name`, or `fallback` when it is unset or not a number.
inline std::size_t SizeFromEnvironment(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long long number = std::strtoull(value, &end, 10);
    return *end == '\0' ? static_cast<std::size_t>(number) : fallback;
}

}  // namespace kestrava::testing
