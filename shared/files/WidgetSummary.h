#pragma once
// The figures of the latest scan of the startup disk, as the app leaves them for the widget and the
// monitor's panel in "summary.json".

#include "shared/core/JsonDecode.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct WidgetSummary
{
    static constexpr std::int64_t currentSchema = 1;

    struct Category
    {
        std::string id;
        std::string label;
        std::uint64_t bytes = 0;
        bool operator==(const Category &) const = default;
    };

    struct CleanCategory
    {
        std::string id;
        std::string label;
        std::uint64_t bytes = 0;
        std::uint64_t count = 0;
        std::vector<std::string> names; // at most three, in the writer's order
        std::int64_t moreNames = 0; // names beyond those listed
        bool operator==(const CleanCategory &) const = default;
    };

    struct Trash
    {
        std::uint64_t bytes = 0;
        std::uint64_t count = 0;
        std::chrono::system_clock::time_point checkedAt;
        bool operator==(const Trash &) const = default;
    };

    std::int64_t schema = currentSchema;
    std::chrono::system_clock::time_point scannedAt;
    std::string volumeName;
    std::uint64_t totalBytes = 0;
    std::uint64_t usedBytes = 0;
    std::uint64_t freeBytes = 0;
    std::uint64_t hiddenBytes = 0;
    std::vector<Category> categories; // at most 12, largest first
    std::uint64_t safeBytes = 0;
    std::uint64_t safeCount = 0;
    std::optional<std::vector<CleanCategory>> cleanCategories;
    std::optional<Trash> trash;

    bool operator==(const WidgetSummary &) const = default;
};

void fromJson(const json::Json &j, WidgetSummary::Category &out);
void fromJson(const json::Json &j, WidgetSummary::CleanCategory &out);
void fromJson(const json::Json &j, WidgetSummary::Trash &out);
void fromJson(const json::Json &j, WidgetSummary &out);
nlohmann::ordered_json toJson(const WidgetSummary &summary);

} // namespace sorvik
