#pragma once
// What a person at a terminal reads: names with their control characters escaped (a name must not move
// the cursor, clear a line or draw text of its own), dates, and tables cut to the terminal's width.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

class TerminalText
{
public:
    // Characters that move, hide or reorder text escaped (VisibleText): C0 controls and DEL as \xNN,
    // C1 controls, format characters and U+2028/U+2029 as \uNNNN; everything else as it is.
    static std::string escaped(std::string_view text);
    // Path bytes as shown: U+FFFD for what is not UTF-8, then escaped.
    static std::string path(std::string_view bytes);
    // A local date, YYYY-MM-DD, of milliseconds since 1970.
    static std::string date(std::int64_t unixMs);

    // Rows of cells, two spaces apart, every column but the last padded to its widest cell. The last
    // column (a path, usually) is cut in its middle with "…" so that a line fits in width; 0: no limit.
    // Cells are shown as given: escape names before.
    static std::string table(const std::vector<std::vector<std::string>> &rows, std::size_t width);

    // A heading, then the rows as an indented table under it.
    static std::string listing(const std::string &heading, std::vector<std::vector<std::string>> rows,
                               std::size_t width);

    // Columns a text takes on a terminal (wide East Asian characters take two).
    static std::size_t columns(std::string_view text);
    // The text cut in its middle with "…" to take at most width columns; 0: no limit.
    static std::string fit(const std::string &text, std::size_t width);
};

} // namespace sorvik::engine
