#pragma once
// Matches search words against file names: every word must occur in the name, compared after simple
// case folding; the ranges of the first occurrence of each word are counted in Unicode scalars of the
// name's display text.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvik::engine {

class NameMatcher
{
public:
    using Range = std::pair<std::uint64_t, std::uint64_t>;

    explicit NameMatcher(const std::vector<std::string> &terms);

    bool empty() const { return m_terms.empty(); }
    // True when every word occurs in the name; ranges (when asked for) in the words' order.
    bool match(std::string_view name, std::vector<Range> *ranges = nullptr);

private:
    // Folds text into m_folded; m_scalarAt maps each byte of m_folded to its scalar index (non-ASCII only).
    void fold(std::string_view text, bool keepOffsets);

    std::vector<std::string> m_terms;
    bool m_termsAscii = true; // every word is ASCII after folding
    std::string m_folded;
    std::vector<std::uint32_t> m_scalarAt;
    bool m_ascii = true;
};

} // namespace sorvik::engine
