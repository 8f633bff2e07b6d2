#pragma once
// The tones of the status chips on the tools card, each with its own text and fill colour.

namespace sorvik {

enum class ChipTone { neutral, good, warn, bad };

} // namespace sorvik
