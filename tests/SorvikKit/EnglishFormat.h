#pragma once
// Byte and count texts follow the locale; the tests that read them expect US English.

#include "shared/text/FormatContext.h"

#include <optional>

namespace sorvik::test {

inline const FormatContext kEnglish { "en_US", {}, std::nullopt };

} // namespace sorvik::test
