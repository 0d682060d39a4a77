// Names are raw bytes; these turn them into text that is safe to show or to put into JSON.
#pragma once

#include <string>
#include <string_view>

#include "journal/hex_bytes.h"

namespace kestrava::cli {

// The name as it may be printed on a terminal: valid UTF-8 passes unchanged, except that what
// Unicode calls a control or format character, a line or paragraph separator, or a default
// ignorable code point (what draws nothing, or rewrites the line) becomes "\u{XXXX}" (C0 controls
// and DEL "\xNN"), every byte that is not part of valid UTF-8 becomes "\xNN", and a backslash
// becomes "\\", so that the escapes cannot be confused with the name.
std::string EscapeForTerminal(std::string_view name);

// The escaped name between single quotes, as messages and report lines show a name or path.
std::string QuotedForTerminal(std::string_view name);

// Valid UTF-8 with each byte that is not part of valid UTF-8 replaced by U+FFFD: for display
// only, since different names can give the same text.
std::string ToUtf8Lossy(std::string_view name);

// The journal's hexadecimal names serve the JSON output too.
using kestrava::FromHex;
using kestrava::ToHex;

}  // namespace kestrava::cli
