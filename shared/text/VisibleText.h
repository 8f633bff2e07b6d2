#pragma once
// Names as they may be shown: a character that moves, hides or reorders text instead of drawing itself
// is written out as an escape, so a name can never read as another ("pmt.pdf" spelled backwards by a
// right-to-left override) or redraw what is around it. One rule for the terminal and every view.

#include <string>
#include <string_view>

namespace sorvik {

class VisibleText
{
public:
    VisibleText() = delete;

    // C0 controls and DEL as \xNN; C1 controls (U+0080 to U+009F), format characters (Unicode category
    // Cf: bidirectional controls, zero-width characters, ...) and the line and paragraph separators
    // U+2028 and U+2029 as \uNNNN (\UNNNNNNNN above U+FFFF); everything else, bytes that are not UTF-8
    // included, as it is.
    static std::string escaped(std::string_view utf8);

    // Whether escaped() would change the text.
    static bool needsEscaping(std::string_view utf8);
};

} // namespace sorvik
