#pragma once
// Paths as the engine sends them ({"display": ..., "lossy": bool}) and the checks every path handed
// back to the engine passes before anything acts on it.

#include "engine/core/Answer.h"

#include <string>
#include <string_view>

namespace sorvik::engine {

class PathText
{
public:
    // The display text and the {"display", "lossy"} value of path bytes (PathValue's rules).
    static std::string display(std::string_view bytes);
    // True when the bytes show exactly as text: valid UTF-8 without U+FFFD (PathValue's lossy rule).
    static bool isValidUtf8(std::string_view bytes);
    static Json json(std::string_view bytes);

    // A path text given back to the engine that it must not act on: not valid UTF-8, or carrying the
    // replacement character, which is what a lossy display text looks like and may name another file.
    static bool looksLossy(std::string_view text);

    // An absolute path without "." or ".." parts, empty parts or NUL bytes; a trailing slash is dropped.
    // Returns an empty string when the text is not such a path.
    static std::string normalizedAbsolute(std::string_view text);

    // Number of Unicode scalars in valid UTF-8 text up to byte offset `bytes`.
    static std::size_t scalarsBefore(std::string_view text, std::size_t bytes);
};

} // namespace sorvik::engine
