#pragma once
// The engine reads outside JSON text with the programs' one depth guard, under its own names too.

#include "shared/core/JsonText.h"

namespace sorvik::engine {

using sorvik::kMaxJsonDepth;
using sorvik::parseJsonText;

} // namespace sorvik::engine
