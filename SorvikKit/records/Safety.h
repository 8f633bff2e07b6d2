#pragma once
// The engine's verdict on a cleanable item: safe to delete, to review first, or to keep.

#include "shared/core/JsonDecode.h"

#include <optional>
#include <string_view>

namespace sorvik {

enum class Safety { safe, review, keep };

std::optional<Safety> safetyFromRaw(std::string_view raw);
std::string_view rawValue(Safety safety);

// Strict: any other string fails the whole answer.
void fromJson(const json::Json &j, Safety &out);

} // namespace sorvik
