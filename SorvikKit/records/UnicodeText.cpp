/*
 * Converts UTF-8 to ICU's UTF-16 strings, applies one Unicode rule and converts back. The two
 * functions keep no state and do not depend on each other. When ICU cannot supply the normalizer,
 * composed returns its input unchanged.
 */
#include "SorvikKit/records/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <memory>

namespace sorvik::unicode {

namespace {

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

std::string composed(std::string_view utf8)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(utf8);
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    const icu::UnicodeString result = nfc->normalize(text, status);
    return U_FAILURE(status) ? std::string(utf8) : toUtf8(result);
}

std::string capitalisedFirst(std::string_view utf8)
{
    icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Past this point the text has at least one unit, which the starting value of end relies on.
    if (text.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    int32_t end = 1;
    if (U_SUCCESS(status)) {
        graphemes->setText(text);
        graphemes->first();
        // The boundary counts UTF-16 units: an e followed by a combining accent gives 2, so the
        // accent stays with its letter.
        end = graphemes->next();
        if (end == icu::BreakIterator::DONE)
            end = text.length();
    }
    icu::UnicodeString first(text, 0, end);
    // Full mapping can lengthen the text: "ß" becomes "SS".
    first.toUpper(icu::Locale::getRoot());
    return toUtf8(first) + toUtf8(icu::UnicodeString(text, end));
}

} // namespace sorvik::unicode
