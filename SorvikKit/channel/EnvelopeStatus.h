#pragma once
// The outcome of one request as the engine states it on the final line. Unknown texts read as failed.

#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class EnvelopeStatus { Ok, Complete, Partial, Failed, Cancelled, NotFound };

inline constexpr std::array<json::EnumName<EnvelopeStatus>, 6> kEnvelopeStatusNames { {
    { "ok", EnvelopeStatus::Ok },
    { "complete", EnvelopeStatus::Complete },
    { "partial", EnvelopeStatus::Partial },
    { "failed", EnvelopeStatus::Failed },
    { "cancelled", EnvelopeStatus::Cancelled },
    { "not_found", EnvelopeStatus::NotFound },
} };

inline std::string_view rawValue(EnvelopeStatus status)
{
    return json::enumRaw(status, kEnvelopeStatusNames);
}

// Strict, like every raw-value initialiser: none for an unknown text.
inline std::optional<EnvelopeStatus> envelopeStatusFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kEnvelopeStatusNames);
}

inline void fromJson(const json::Json &value, EnvelopeStatus &out)
{
    out = json::lenientEnum(value, kEnvelopeStatusNames, EnvelopeStatus::Failed);
}

} // namespace sorvik
