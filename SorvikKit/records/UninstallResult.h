#pragma once
// The engine's answer to uninstalling one app: what it freed, what it did to each path, and which of
// the app's leftovers stayed and why.

#include "SorvikKit/records/CleanupResult.h"
#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvik {

struct UninstallResult
{
    struct App
    {
        std::string name;
        std::optional<std::string> bundleId;
        std::optional<std::string> version;
        PathValue path;

        friend bool operator==(const App &, const App &) = default;
    };

    struct Kept
    {
        PathValue path;
        std::string location;
        std::optional<std::string> confidence; // the engine's word, kept as text
        std::uint64_t allocatedBytes = 0;
        std::string reason;

        const std::string &id() const { return path.display; }
        friend bool operator==(const Kept &, const Kept &) = default;
    };

    App app;
    std::uint64_t freedBytes = 0;
    std::optional<std::uint64_t> usedBeforeBytes;
    std::optional<std::uint64_t> usedAfterBytes;
    std::optional<std::uint64_t> diskGainedBytes;
    std::vector<CleanupResult::Item> items;
    std::vector<Kept> kept;

    // The same figures and items as a cleanup result, so uninstall runs fold like any deletion.
    CleanupResult cleanupResult() const
    {
        return { freedBytes, usedBeforeBytes, usedAfterBytes, items, diskGainedBytes };
    }

    // The app counts as removed once anything of it was deleted: an item deleted, or partly deleted
    // with bytes to show for it.
    bool removedSomething() const;

    // The kept leftovers of several answers, in answer order: how many, and their reasons joined by "; ".
    static std::size_t keptCount(const std::vector<UninstallResult> &results);
    static std::string keptReasons(const std::vector<UninstallResult> &results);

    friend bool operator==(const UninstallResult &, const UninstallResult &) = default;
};

void fromJson(const json::Json &j, UninstallResult::App &out);
void fromJson(const json::Json &j, UninstallResult::Kept &out);
void fromJson(const json::Json &j, UninstallResult &out);

} // namespace sorvik
