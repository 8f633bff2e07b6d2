/*
 * Decides from free and total bytes when a low-space notice is due, with isArmed carrying the
 * state between calls and, through the JSON pair, between saves.
 */
#include "shared/volumes/LowSpacePolicy.h"

namespace sorvik {

bool LowSpacePolicy::isLow(std::uint64_t free, std::uint64_t total)
{
    return total > 0 && static_cast<double>(free) / static_cast<double>(total) < threshold;
}

bool LowSpacePolicy::shouldNotify(std::uint64_t free, std::uint64_t total)
{
    if (total == 0)
        return false;
    const double share = static_cast<double>(free) / static_cast<double>(total);
    // At 12% free or more the notice is armed again; between 10% and 12% nothing changes. Shares
    // of 0.09, 0.11, 0.09, 0.13, 0.09 notify at the first and the last only.
    if (share >= rearm) {
        isArmed = true;
        return false;
    }
    if (share < threshold && isArmed) {
        isArmed = false;
        return true;
    }
    return false;
}

std::string LowSpacePolicy::encoded() const
{
    return nlohmann::ordered_json { { "isArmed", isArmed } }.dump();
}

LowSpacePolicy LowSpacePolicy::decodedOrArmed(std::string_view text)
{
    try {
        return json::decodeText<LowSpacePolicy>(text);
    } catch (const json::DecodeError &) {
        return LowSpacePolicy { true };
    }
}

void fromJson(const json::Json &j, LowSpacePolicy &out)
{
    json::requireObject(j, "LowSpacePolicy");
    out.isArmed = json::required<bool>(j, "isArmed");
}

} // namespace sorvik
