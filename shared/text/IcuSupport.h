#pragma once
// Small bridges between our UTF-8 strings and ICU, shared by the text formatters.

#include "shared/core/Clock.h"
#include "shared/text/FormatContext.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sorvik::icu_support {

std::string toUtf8(const icu::UnicodeString &text);
icu::UnicodeString fromUtf8(std::string_view text);

icu::Locale locale(const FormatContext &context);
std::unique_ptr<icu::TimeZone> timeZone(const FormatContext &context);
// A Gregorian-or-locale calendar in the context's zone and locale, set to nothing in particular.
std::unique_ptr<icu::Calendar> calendar(const FormatContext &context);

UDate toUDate(SystemTime time);

// The locale's decimal style (grouped unless asked otherwise) with at most maxFraction fraction digits (trailing zeros
// dropped), halves rounded the way the caller asks.
std::string decimal(double value, const FormatContext &context, int maxFraction, bool halvesUp = false,
                    bool grouping = true);
std::string integer(std::uint64_t value, const FormatContext &context);
// Exactly `digits` fraction digits in the locale's separator, without grouping, halves to even (printf's %.Nf).
std::string fixed(double value, const FormatContext &context, int digits);

// Plain text order: Unicode scalar values after canonical composition, not the locale's collation.
bool scalarLess(std::string_view a, std::string_view b);

// A date in the best pattern the locale has for a skeleton such as "EEE" or "d MMM".
std::string skeletonDate(SystemTime date, const char *skeleton, const FormatContext &context);

// Byte counts in decimal units: "N bytes" below 1000 ("1 byte"), then KB with no fraction digits, MB
// with one, GB and above with two, trailing zeros dropped, halves rounded up; a value that rounds up
// to 1000 of a unit reads as 1 of the next. Counts above the largest signed 64-bit value read as it.
enum class ByteUnit { Bytes, KB, MB, GB, TB, PB, EB };
std::string byteCount(std::uint64_t count, const FormatContext &context, ByteUnit smallest = ByteUnit::Bytes,
                      ByteUnit largest = ByteUnit::EB);

// The system's relative text for date against now in the largest calendar unit in which they
// differ ("5 min. ago" with short units, "5 minutes ago" without).
std::string relativeDate(SystemTime date, SystemTime now, const FormatContext &context, bool shortUnits);

} // namespace sorvik::icu_support
