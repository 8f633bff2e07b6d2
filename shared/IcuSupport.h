#pragma once
// Small bridges between our UTF-8 strings and ICU, shared by the text formatters.

#include "shared/Clock.h"
#include "shared/FormatContext.h"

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

// The locale's decimal style with grouping and at most maxFraction fraction digits (trailing zeros
// dropped), halves rounded the way the caller asks.
std::string decimal(double value, const FormatContext &context, int maxFraction, bool halvesUp = false);
std::string integer(std::uint64_t value, const FormatContext &context);

} // namespace sorvik::icu_support
