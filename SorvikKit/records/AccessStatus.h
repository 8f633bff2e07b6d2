#pragma once
// Whether the engine may read every folder, and the answer of the `access` command that carries it.

#include "shared/core/JsonDecode.h"

#include <optional>
#include <string_view>

namespace sorvik {

enum class AccessStatus { granted, notGranted, unknown };

// Raw values are matched exactly; the initialiser knows no fallback.
std::optional<AccessStatus> accessStatusFromRaw(std::string_view raw);
std::string_view rawValue(AccessStatus status);

// Decoding is lenient: any string other than "granted" and "not_granted" is unknown.
void fromJson(const json::Json &j, AccessStatus &out);

// Decoded from the whole final line; the envelope's own status plays no part.
struct AccessEnvelope
{
    struct Results
    {
        AccessStatus status = AccessStatus::unknown;
        bool operator==(const Results &) const = default;
    };

    Results results;
    bool operator==(const AccessEnvelope &) const = default;
};

void fromJson(const json::Json &j, AccessEnvelope::Results &out);
void fromJson(const json::Json &j, AccessEnvelope &out);

} // namespace sorvik
