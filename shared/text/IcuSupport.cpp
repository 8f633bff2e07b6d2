/*
 * Formats numbers, byte counts and dates through ICU, resolving the locale and time zone from the
 * FormatContext on every call. ICU reports errors through a status that stays failed once set and
 * turns later calls given it into no-ops, so a chain of calls can be checked at its end; the
 * formatters then return plainer digits or an empty text. Byte counts are rounded in whole numbers
 * and reach ICU as written digits, while relative dates come from stepping a calendar from one
 * time toward the other.
 */
#include "shared/text/IcuSupport.h"

#include "shared/text/CountText.h"

#include <unicode/dtptngen.h>
#include <unicode/normalizer2.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace sorvik::icu_support {
namespace {

// The largest power asked for here is 10^18, when byteCount compares with one EB; 10^19 is the
// last that fits in 64 bits.
std::uint64_t powerOfTen(std::size_t n)
{
    std::uint64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A decimal number written out in digits ("1234.5"), in the locale's separators; exact at any length.
// The C and POSIX locales stand for "no language chosen", yet ICU's en_US_POSIX writes 1843297: our
// displays group thousands there as in English, so a count reads alike on every screen.
UNumberGroupingStrategy groupingOf(const icu::Locale &locale)
{
    return std::string_view(locale.getName()) == "en_US_POSIX" ? UNUM_GROUPING_ON_ALIGNED : UNUM_GROUPING_AUTO;
}

// Taking the digits as text keeps a double out of the way, so integer() shows all 20 digits of the
// largest 64-bit value. If ICU fails, the digits come back as they were passed in.
std::string decimalText(const std::string &digits, const FormatContext &context)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale shown = locale(context);
    auto text = icu::number::NumberFormatter::withLocale(shown)
                    .grouping(groupingOf(shown))
                    .precision(icu::number::Precision::unlimited())
                    .formatDecimal(icu::StringPiece(digits.c_str()), status)
                    .toString(status);
    return U_SUCCESS(status) ? toUtf8(text) : digits;
}

} // namespace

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
    // Canonicalizing maps "C" and "POSIX" to en_US_POSIX, the name groupingOf compares with.
    return icu::Locale::createCanonical(context.locale.c_str());
}

std::unique_ptr<icu::TimeZone> timeZone(const FormatContext &context)
{
    if (context.timeZone.empty())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    // For an unknown zone name ICU gives a zone that behaves as GMT, not null.
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(fromUtf8(context.timeZone)));
}

std::unique_ptr<icu::Calendar> calendar(const FormatContext &context)
{
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the zone, hence release().
    std::unique_ptr<icu::Calendar> result(
        icu::Calendar::createInstance(timeZone(context).release(), locale(context), status));
    if (U_FAILURE(status))
        return nullptr;
    return result;
}

UDate toUDate(SystemTime time)
{
    // UDate counts milliseconds; finer parts are cut off.
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

std::string decimal(double value, const FormatContext &context, int maxFraction, bool halvesUp, bool grouping)
{
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale shown = locale(context);
    auto formatter = NumberFormatter::withLocale(shown)
                         .precision(Precision::minMaxFraction(0, maxFraction))
                         .roundingMode(halvesUp ? UNUM_ROUND_HALFUP : UNUM_ROUND_HALFEVEN)
                         .grouping(grouping ? groupingOf(shown) : UNUM_GROUPING_OFF);
    auto text = formatter.formatDouble(value, status).toString(status);
    return U_SUCCESS(status) ? toUtf8(text) : std::to_string(static_cast<long long>(value));
}

std::string integer(std::uint64_t value, const FormatContext &context)
{
    return decimalText(std::to_string(value), context);
}

std::string fixed(double value, const FormatContext &context, int digits)
{
    using namespace icu::number;
    UErrorCode status = U_ZERO_ERROR;
    auto text = NumberFormatter::withLocale(locale(context))
                    .precision(Precision::fixedFraction(digits))
                    .roundingMode(UNUM_ROUND_HALFEVEN)
                    .grouping(UNUM_GROUPING_OFF)
                    .formatDouble(value, status)
                    .toString(status);
    return U_SUCCESS(status) ? toUtf8(text) : std::to_string(value);
}

bool scalarLess(std::string_view a, std::string_view b)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return a < b;
    // UTF-8 byte order is scalar-value order.
    const std::string left = toUtf8(nfc->normalize(fromUtf8(a), status));
    const std::string right = toUtf8(nfc->normalize(fromUtf8(b), status));
    return U_SUCCESS(status) ? left < right : a < b;
}

std::string skeletonDate(SystemTime date, const char *skeleton, const FormatContext &context)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = locale(context);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status))
        return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    icu::SimpleDateFormat formatter(pattern, where, status);
    if (U_FAILURE(status))
        return {};
    // The formatter starts in the default time zone, so the context's zone has to be set before
    // format(). The formatter owns it from here on.
    formatter.adoptTimeZone(timeZone(context).release());
    icu::UnicodeString text;
    formatter.format(toUDate(date), text);
    return toUtf8(text);
}

std::string byteCount(std::uint64_t count, const FormatContext &context, ByteUnit smallest, ByteUnit largest)
{
    static constexpr std::array<const char *, 7> kUnits { "bytes", "KB", "MB", "GB", "TB", "PB", "EB" };
    static constexpr std::array<std::size_t, 7> kFractionDigits { 0, 0, 1, 2, 2, 2, 2 };
    count = std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max());
    const auto last = static_cast<std::size_t>(largest);
    std::size_t unit = static_cast<std::size_t>(smallest);
    // 1,234,567 passes 10^3 and 10^6 but not 10^9, so it stops at MB. A count below the smallest
    // unit stays in it: 400 bytes with KB as the smallest reads "0 KB".
    while (unit < last && count >= powerOfTen(3 * (unit + 1)))
        ++unit;
    // Whole steps of the last shown digit, so halves round up exactly at every size (a double has too
    // few digits for petabytes).
    const auto steps = [count](std::size_t u) {
        // For MB with one digit the step is 10^5: 1,234,567 holds 12 steps with 34,567 left, less
        // than half a step, so it gives 12, later written "1.2". For bytes the step is 1 and
        // nothing is rounded.
        const std::uint64_t step = powerOfTen(3 * u - kFractionDigits[u]);
        const std::uint64_t rest = count % step;
        return count / step + (rest >= step - rest ? 1 : 0);
    };
    std::uint64_t rounded = steps(unit);
    // 999,999 bytes rounds to 1000 KB, which reads better as the next unit.
    if (unit < last && rounded >= 1000 * powerOfTen(kFractionDigits[unit])) {
        ++unit;
        // Rounds again from the exact count, not from the rounded one: 999,999 is 9 steps of
        // 100,000 with 99,999 left, which gives 10 and reads "1 MB".
        rounded = steps(unit);
    }
    if (unit == 0)
        return CountText::of(count, "byte", "bytes", context);

    const std::uint64_t scale = powerOfTen(kFractionDigits[unit]);
    std::string digits = std::to_string(rounded / scale);
    if (const std::uint64_t fraction = rounded % scale; fraction > 0) {
        // Adding scale keeps the fraction's leading zeros: 1,050,000,000 bytes are 105 steps of
        // 0.01 GB, the fraction 5 becomes "105" and then "05", so the text reads "1.05 GB".
        std::string fractionDigits = std::to_string(scale + fraction).substr(1);
        // Ends before the string is empty, since a fraction above zero has a digit other than 0.
        while (fractionDigits.back() == '0')
            fractionDigits.pop_back();
        digits += "." + fractionDigits;
    }
    return decimalText(digits, context) + " " + kUnits[unit];
}

std::string relativeDate(SystemTime date, SystemTime now, const FormatContext &context, bool shortUnits)
{
    auto calendar = icu_support::calendar(context);
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const bool past = date <= now;
    // Count from the earlier date toward the later one so every field difference is positive.
    calendar->setTime(toUDate(past ? date : now), status);
    const UDate target = toUDate(past ? now : date);

    struct Step
    {
        UCalendarDateFields field;
        URelativeDateTimeUnit unit;
    };
    // Must run from the largest unit to the smallest, because the loop takes the first one with a
    // difference.
    static constexpr std::array<Step, 7> kSteps { {
        { UCAL_YEAR, UDAT_REL_UNIT_YEAR },
        { UCAL_MONTH, UDAT_REL_UNIT_MONTH },
        { UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK },
        { UCAL_DATE, UDAT_REL_UNIT_DAY },
        { UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR },
        { UCAL_MINUTE, UDAT_REL_UNIT_MINUTE },
        { UCAL_SECOND, UDAT_REL_UNIT_SECOND },
    } };
    int32_t amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Step &step : kSteps) {
        // Gives the whole units between the calendar and target and moves the calendar forward by
        // them. Larger units that gave 0 have not moved it, so the first amount other than 0
        // covers the full distance: 90 minutes give 0 down to days, then 1 hour. When every unit
        // gives 0, the result is 0 seconds.
        amount = calendar->fieldDifference(target, step.field, status);
        unit = step.unit;
        if (amount != 0)
            break;
    }
    icu::RelativeDateTimeFormatter formatter(locale(context), nullptr, shortUnits ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // A negative offset reads "... ago", a positive one "in ...".
    formatter.formatNumeric(past ? -static_cast<double>(amount) : static_cast<double>(amount), unit, text, status);
    return U_SUCCESS(status) ? toUtf8(text) : std::string();
}

} // namespace sorvik::icu_support
