#pragma once
// The storage areas with a page of their own (Apps, Developer, AI agents), reached from a category of the
// used-space breakdown.

#include <optional>
#include <string_view>

namespace sorvik {

enum class StorageArea { apps, devTools, aiAgents };

namespace storagearea {

inline std::optional<StorageArea> fromBucket(std::string_view bucket)
{
    if (bucket == "applications" || bucket == "app_data")
        return StorageArea::apps;
    if (bucket == "developer")
        return StorageArea::devTools;
    if (bucket == "ai_agents")
        return StorageArea::aiAgents;
    return std::nullopt;
}

} // namespace storagearea
} // namespace sorvik
