#pragma once
// What the engine knows about updates: a fresh check's result, what it remembers of earlier checks
// and attempts, and the state the update store shows.

#include "SorvikKit/channel/EngineErrorEntry.h"
#include "shared/core/JsonDecode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sorvik {

struct UpdateInfo
{
    std::string current;
    std::string latest;
    bool available = false;
    std::vector<std::string> notes;
    std::uint64_t checkedAtMs = 0;
    std::optional<std::string> server;

    json::SystemTime checkedAt() const { return json::dateFromUnixMs(static_cast<double>(checkedAtMs)); }

    friend bool operator==(const UpdateInfo &, const UpdateInfo &) = default;
};

// What the install command answers once it is over.
struct InstallAnswer
{
    bool ready = false;
    std::optional<std::string> version;
    std::uint64_t checkedAtMs = 0;
};

struct UpdateVersionInfo
{
    struct LatestKnown
    {
        std::string version;
        std::uint64_t checkedAtMs = 0;

        json::SystemTime checkedAt() const { return json::dateFromUnixMs(static_cast<double>(checkedAtMs)); }
        friend bool operator==(const LatestKnown &, const LatestKnown &) = default;
    };

    struct LastUpdate
    {
        std::optional<std::string> version;
        std::uint64_t atMs = 0;
        std::optional<EngineErrorEntry> error;

        // "Update to <version> didn’t finish: <message>" for a failed attempt; none for one that worked.
        std::optional<std::string> failureNote() const;

        friend bool operator==(const LastUpdate &, const LastUpdate &) = default;
    };

    std::string version;
    std::optional<LatestKnown> latestKnown;
    std::optional<LastUpdate> lastUpdate;

    // The remembered check as an offer, when its version is newer than the installed one.
    std::optional<UpdateInfo> rememberedOffer() const;
};

// Compares version texts the way people read them: runs of digits as numbers, so 1.10 is after 1.9.
// Negative when a comes first, 0 when equal, positive when a comes later.
int compareVersions(std::string_view a, std::string_view b);

struct UpdateState
{
    struct Idle
    {
        friend bool operator==(Idle, Idle) = default;
    };
    struct Checking
    {
        friend bool operator==(Checking, Checking) = default;
    };
    struct UpToDate
    {
        json::SystemTime checkedAt;
        friend bool operator==(const UpToDate &, const UpToDate &) = default;
    };
    struct Available
    {
        UpdateInfo info;
        friend bool operator==(const Available &, const Available &) = default;
    };
    struct Downloading
    {
        std::int64_t done = 0;
        std::int64_t total = 0;
        friend bool operator==(const Downloading &, const Downloading &) = default;
    };
    struct Verifying
    {
        friend bool operator==(Verifying, Verifying) = default;
    };
    struct ReadyToRestart
    {
        std::string version;
        friend bool operator==(const ReadyToRestart &, const ReadyToRestart &) = default;
    };
    struct Failed
    {
        std::string message;
        friend bool operator==(const Failed &, const Failed &) = default;
    };

    std::variant<Idle, Checking, UpToDate, Available, Downloading, Verifying, ReadyToRestart, Failed> value = Idle {};

    // The status text of the updates section.
    std::string statusText() const;

    friend bool operator==(const UpdateState &, const UpdateState &) = default;
};

void fromJson(const json::Json &j, UpdateInfo &out);
void fromJson(const json::Json &j, InstallAnswer &out);
void fromJson(const json::Json &j, UpdateVersionInfo::LatestKnown &out);
void fromJson(const json::Json &j, UpdateVersionInfo::LastUpdate &out);
void fromJson(const json::Json &j, UpdateVersionInfo &out);

} // namespace sorvik
