/*
 * Maps an access status to and from its raw names and decodes the envelope around it. One name
 * table serves all the conversions: the lookup by raw text has no fallback, while JSON decoding
 * turns an unfamiliar name into AccessStatus::unknown.
 */
#include "SorvikKit/records/AccessStatus.h"

namespace sorvik {

namespace {

constexpr std::array<json::EnumName<AccessStatus>, 3> kAccessStatusNames { {
    { "granted", AccessStatus::granted },
    { "not_granted", AccessStatus::notGranted },
    { "unknown", AccessStatus::unknown },
} };

} // namespace

std::optional<AccessStatus> accessStatusFromRaw(std::string_view raw)
{
    return json::enumFromRaw(raw, kAccessStatusNames);
}

std::string_view rawValue(AccessStatus status)
{
    return json::enumRaw(status, kAccessStatusNames);
}

void fromJson(const json::Json &j, AccessStatus &out)
{
    out = json::lenientEnum(j, kAccessStatusNames, AccessStatus::unknown);
}

void fromJson(const json::Json &j, AccessEnvelope::Results &out)
{
    json::requireObject(j, "AccessEnvelope.Results");
    // An unfamiliar status doesn't fail here, because the field is decoded by the lenient overload
    // above.
    out.status = json::required<AccessStatus>(j, "status");
}

void fromJson(const json::Json &j, AccessEnvelope &out)
{
    json::requireObject(j, "AccessEnvelope");
    out.results = json::required<AccessEnvelope::Results>(j, "results");
}

} // namespace sorvik
