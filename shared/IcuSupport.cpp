/*
 * Converts texts, times, locales and zones between the app's types and ICU's, and formats numbers
 * with them. The calendar and the number functions build on the locale and zone of the
 * FormatContext, where an empty text selects ICU's default. An ICU failure yields a null calendar
 * or plain digits.
 */
#include "shared/IcuSupport.h"

#include <unicode/numberformatter.h>

namespace sorvik::icu_support {

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

icu::Locale locale(const FormatContext &context)
{
    if (context.locale.empty())
        return icu::Locale::getDefault();
    return icu::Locale::createCanonical(context.locale.c_str());
}

std::unique_ptr<icu::TimeZone> timeZone(const FormatContext &context)
{
    if (context.timeZone.empty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(fromUtf8(context.timeZone)));
}

std::unique_ptr<icu::Calendar> calendar(const FormatContext &context)
{
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone, hence the release().
    std::unique_ptr<icu::Calendar> result(
        icu::Calendar::createInstance(timeZone(context).release(), locale(context), status));
    if (U_FAILURE(status))
        return nullptr;
    return result;
}

UDate toUDate(SystemTime time)
{
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

// With maxFraction 2, 0.125 becomes 0.12 by default (half to even) and 0.13 with halvesUp. If ICU
// fails, the text is the value cut to a whole number.
std::string decimal(double value, const FormatContext &context, int maxFraction, bool halvesUp)
{
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = NumberFormatter::withLocale(locale(context))
                         .precision(Precision::minMaxFraction(0, maxFraction))
                         .roundingMode(halvesUp ? UNUM_ROUND_HALFUP : UNUM_ROUND_HALFEVEN);
    auto text = formatter.formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toUtf8(text) : std::to_string(static_cast<long long>(value));
}

std::string integer(std::uint64_t value, const FormatContext &context)
{
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    // Passed as decimal text because ICU's integer formatting takes a signed 64-bit value, too
    // small for the upper half of this range. The digits also serve as the fallback.
    const std::string digits = std::to_string(value);
    auto text = NumberFormatter::withLocale(locale(context))
                    .formatDecimal(icu::StringPiece(digits.c_str()), status)
                    .toString(status);
    return U_SUCCESS(status) ? toUtf8(text) : digits;
}

} // namespace sorvik::icu_support
