#pragma once
// Settings keys in the header lines of an input trace ("set KEY=VALUE",
// "stored KEY=VALUE"). A key may hold anything the settings store takes, but
// the line is cut at '#' (a comment), split at its first '=' and trimmed, and
// ends at a line break: so the key is written with %XX (two hex digits) for
// '%', '#', '=', every control character and a blank at either end, and
// read back with those decoded. A '%' not followed by two hex digits reads
// as itself (traces written before keys were escaped).
#include <string>
#include <string_view>

namespace app {

std::string EscapeTraceKey(std::string_view key);
std::string UnescapeTraceKey(std::string_view text);

}  // namespace app
