#include "shared/text/CountText.h"

#include "shared/text/IcuSupport.h"

#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <memory>

namespace sorvik {
namespace {

// Made once; selecting is a const call, safe from any thread.
const icu::PluralRules *englishRules()
{
    static const std::unique_ptr<icu::PluralRules> rules = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::PluralRules> made(icu::PluralRules::forLocale(icu::Locale::getEnglish(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return rules.get();
}

} // namespace

std::string_view CountText::noun(std::uint64_t count, std::string_view one, std::string_view other)
{
    const icu::PluralRules *rules = englishRules();
    if (!rules)
        return count == 1 ? one : other;
    // Counts beyond a double's exact range are far from 1, which is all the English rules tell apart.
    const icu::UnicodeString keyword = rules->select(static_cast<double>(count));
    return keyword == UNICODE_STRING_SIMPLE("one") ? one : other;
}

std::string CountText::of(std::uint64_t count, std::string_view one, std::string_view other,
                          const FormatContext &context)
{
    return icu_support::integer(count, context) + " " + std::string(noun(count, one, other));
}

} // namespace sorvik
