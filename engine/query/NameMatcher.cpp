/*
 * Tests whether a name contains all search terms, ignoring case, and can report where they are.
 * The constructor folds the terms once; match() then compares plain ASCII names in place and folds
 * the rest into m_folded. That buffer, m_ascii and m_scalarAt are overwritten by later calls, so
 * one matcher must not be used by two threads at once.
 */
#include "engine/query/NameMatcher.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace sorvik::engine {

namespace {

bool isAscii(std::string_view s)
{
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

void appendUtf8(std::string &out, UChar32 cp)
{
    char buf[4];
    int32_t len = 0;
    UBool error = false;
    U8_APPEND(buf, len, 4, cp, error);
    if (!error)
        out.append(buf, static_cast<std::size_t>(len));
}

unsigned char lowerAscii(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

// Case-insensitive search of an ASCII word (already in lower case) in raw bytes, without copying them.
bool containsAscii(std::string_view text, std::string_view word)
{
    // Also keeps the subtraction below from wrapping around. The word must not be empty, since
    // word[0] is read; the constructor drops empty terms. For `pdf` in `Report.PDF`, last is 10 -
    // 3 = 7, and the match is found at 7.
    if (word.size() > text.size())
        return false;
    const auto first = static_cast<unsigned char>(word[0]);
    const std::size_t last = text.size() - word.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (lowerAscii(static_cast<unsigned char>(text[i])) != first)
            continue;
        std::size_t k = 1;
        while (k < word.size() &&
               lowerAscii(static_cast<unsigned char>(text[i + k])) == static_cast<unsigned char>(word[k]))
            ++k;
        if (k == word.size())
            return true;
    }
    return false;
}

} // namespace

NameMatcher::NameMatcher(const std::vector<std::string> &terms)
{
    for (const auto &t : terms) {
        if (t.empty())
            continue;
        fold(t, false);
        m_terms.push_back(m_folded);
        // Tests the folded form, because folding can turn a non-ASCII term into ASCII: the Kelvin
        // sign becomes `k`.
        m_termsAscii = m_termsAscii && isAscii(m_folded);
    }
}

// Leaves its result in m_folded and m_ascii. With keepOffsets, a non-ASCII text also fills
// m_scalarAt; an ASCII text does not, as its byte offsets are already scalar offsets.
void NameMatcher::fold(std::string_view text, bool keepOffsets)
{
    m_folded.clear();
    m_ascii = isAscii(text);
    if (m_ascii) {
        m_folded.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            m_folded[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        }
        return;
    }
    if (keepOffsets)
        m_scalarAt.clear();
    std::uint32_t scalar = 0;
    const auto *s = reinterpret_cast<const uint8_t *>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 cp = 0;
        U8_NEXT(s, i, length, cp);
        // An invalid byte is one replacement character in the display text, so one scalar here too.
        const UChar32 folded = cp < 0 ? 0xFFFD : u_foldCase(cp, U_FOLD_CASE_DEFAULT);
        const std::size_t before = m_folded.size();
        appendUtf8(m_folded, folded);
        // Each folded byte records the index of the scalar it came from. `Éa` folds to three
        // bytes, which get 0, 0, 1.
        if (keepOffsets)
            m_scalarAt.insert(m_scalarAt.end(), m_folded.size() - before, scalar);
        ++scalar;
    }
    if (keepOffsets)
        m_scalarAt.push_back(scalar);
}

bool NameMatcher::match(std::string_view name, std::vector<Range> *ranges)
{
    // Without terms there is nothing to fail, so every name matches.
    if (m_terms.empty())
        return true;
    if (!ranges && isAscii(name)) {
        // Most names are ASCII: compare them in place. Folding keeps ASCII as it is, so a word that is
        // not ASCII after folding cannot occur in such a name.
        if (!m_termsAscii)
            return false;
        for (const auto &term : m_terms) {
            if (!containsAscii(name, term))
                return false;
        }
        return true;
    }
    fold(name, ranges != nullptr);
    const std::string_view folded(m_folded);
    if (ranges)
        ranges->clear();
    // Every term must occur, in any order, and overlaps are allowed. Each adds the range of its
    // first occurrence, in term order. A later term can still fail after ranges were added, so
    // they count only when the result is true.
    for (const auto &term : m_terms) {
        const auto at = folded.find(term);
        if (at == std::string_view::npos)
            return false;
        if (!ranges)
            continue;
        // Ranges are half-open and count scalars of the original name. For `b` in `Éb` the byte
        // offset is 2, m_scalarAt gives 1, and the range is 1 to 2.
        if (m_ascii)
            ranges->emplace_back(at, at + term.size());
        else
            ranges->emplace_back(m_scalarAt[at], m_scalarAt[at + term.size() - 1] + 1);
    }
    return true;
}

} // namespace sorvik::engine
