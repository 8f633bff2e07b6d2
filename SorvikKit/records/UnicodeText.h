#pragma once
// The few Unicode rules the record texts need: canonical composition, so that canonically equivalent
// texts compare equal and sort by scalar value, and an upper-case first character.

#include <string>
#include <string_view>

namespace sorvik::unicode {

// The NFC form of UTF-8 text. Byte order of the result is the order of its scalar values.
std::string composed(std::string_view utf8);

// The first grapheme cluster in upper case (full mapping, no locale), the rest unchanged.
std::string capitalisedFirst(std::string_view utf8);

} // namespace sorvik::unicode
