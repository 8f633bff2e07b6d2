#include "engine/clean/CleanupOutcome.h"

#include <cstring>

namespace sorvik::engine {

CleanupOutcome CleanupOutcome::failedWith(int err, std::string reasonKind)
{
    CleanupOutcome o;
    o.result = "failed";
    o.errnum = err;
    o.error = std::strerror(err);
    o.reasonKind = std::move(reasonKind);
    return o;
}

Json CleanupOutcome::toJson() const
{
    Json j = Json::object();
    j["result"] = result;
    j["bytes"] = bytes;
    if (!reasonKind.empty()) {
        if (reasonDetail.empty())
            j["reason"] = reasonKind;
        else
            j["reason"] = Json { { "kind", reasonKind }, { "detail", reasonDetail } };
    }
    if (!error.empty())
        j["error"] = error;
    if (errnum != 0)
        j["errno"] = errnum;
    return j;
}

} // namespace sorvik::engine
