#pragma once
// Whether the user has the background monitor switched on in the app ("monitor.json"). Only a file
// saying false means off; no file says nothing about the monitor.

#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cstdint>

namespace sorvik {

struct MonitorState
{
    static constexpr std::int64_t currentSchema = 1;

    std::int64_t schema = currentSchema;
    bool isOn = false;
    std::chrono::system_clock::time_point updatedAt;

    bool operator==(const MonitorState &) const = default;
};

void fromJson(const json::Json &j, MonitorState &out);
nlohmann::ordered_json toJson(const MonitorState &state);

} // namespace sorvik
