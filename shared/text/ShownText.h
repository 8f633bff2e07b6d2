#pragma once
// Bounds on what a stored file can make a view lay out: a name longer than any screen shows is cut
// (at a character boundary, with "…"), and a list keeps its first rows. Applied when a file is
// decoded, so an oversized or damaged file costs the readers nothing more than its decoding.

#include <cstddef>
#include <string>
#include <vector>

namespace sorvik {

struct ShownText
{
    // Characters of a name that any view shows; a longer one is cut.
    static constexpr std::size_t kMostCharacters = 200;

    // Cuts text after most characters (UTF-8 code points) and ends it with "…".
    static void bound(std::string &text, std::size_t most = kMostCharacters)
    {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A byte that does not continue a sequence starts a character.
            if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
                continue;
            if (characters++ == most) {
                text.resize(i);
                text += "…";
                return;
            }
        }
    }

    template<typename T> static void bound(std::vector<T> &rows, std::size_t most)
    {
        if (rows.size() > most)
            rows.resize(most);
    }
};

} // namespace sorvik
