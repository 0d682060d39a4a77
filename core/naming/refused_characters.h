// Step 1 of the portable-names rule (portable_names.h states it): the one table of the
// characters FAT, exFAT and Windows refuse, what each becomes in a name, and the look-alike each
// is written as where replacing them would leave nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "naming/portable_names.h"

namespace kestrava::portable {

enum class Content { PlainAscii, NonAscii, Refused };

// The most a name needs: plain ASCII is kept as it is, other bytes need a look at UTF-8, and a
// refused character needs step 1.
Content ContentOf(std::string_view name);

// Where a file's extension starts: its last dot, unless that is the first byte; npos for a
// folder, or for a name without one.
std::size_t ExtensionDot(std::string_view name, bool directory);

// `name` with its refused characters replaced readably, appended to `out`.
void AppendReplaced(std::string_view name, bool directory, std::string& out,
                    PortableChanges& changes);

// `name` with each refused character written as its look-alike: the full-width form of a
// printable one, the Control Picture of a control character. Every other byte is kept.
void AppendLookAlikes(std::string_view name, std::string& out);

}  // namespace kestrava::portable
