/*
 * Converts the monitor switch record to and from JSON, with the same three keys in both
 * directions; the date is written in the seconds form that filedate gives.
 */
#include "shared/files/MonitorState.h"

#include "shared/files/FileDates.h"

namespace sorvik {

void fromJson(const json::Json &j, MonitorState &out)
{
    json::requireObject(j, "MonitorState");
    out.schema = json::required<std::int64_t>(j, "schema");
    out.isOn = json::required<bool>(j, "isOn");
    out.updatedAt = filedate::requiredDate(j, "updatedAt");
}

nlohmann::ordered_json toJson(const MonitorState &state)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out["schema"] = state.schema;
    out["isOn"] = state.isOn;
    out["updatedAt"] = filedate::toSeconds(state.updatedAt);
    return out;
}

} // namespace sorvik
