#pragma once
// The engine's report from its one-shot `install` command: the state of the command-line link in the
// user's ~/.local/bin and shell profile, and of the skill files it installs for AI coding agents.

#include "SorvikKit/channel/EngineErrorEntry.h"
#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

enum class LinkStatus { notInstalled, installed, installedOther, broken, conflict, unknown };
enum class ProfileState { added, present, removed, unknown };
enum class InstallState { missing, current, outdated, other, none, unknown };

inline constexpr std::array<json::EnumName<LinkStatus>, 6> kLinkStatusNames { {
    { "not_installed", LinkStatus::notInstalled },
    { "installed", LinkStatus::installed },
    { "installed_other", LinkStatus::installedOther },
    { "broken", LinkStatus::broken },
    { "conflict", LinkStatus::conflict },
    { "unknown", LinkStatus::unknown },
} };
inline constexpr std::array<json::EnumName<ProfileState>, 4> kProfileStateNames { {
    { "added", ProfileState::added },
    { "present", ProfileState::present },
    { "removed", ProfileState::removed },
    { "unknown", ProfileState::unknown },
} };
inline constexpr std::array<json::EnumName<InstallState>, 6> kInstallStateNames { {
    { "missing", InstallState::missing },
    { "current", InstallState::current },
    { "outdated", InstallState::outdated },
    { "other", InstallState::other },
    { "none", InstallState::none },
    { "unknown", InstallState::unknown },
} };

struct ProfileInfo
{
    PathValue path;
    ProfileState state = ProfileState::unknown;

    // The note beside the profile's path.
    std::string note() const;

    friend bool operator==(const ProfileInfo &, const ProfileInfo &) = default;
};

struct CLIInfo
{
    LinkStatus status = LinkStatus::unknown;
    std::optional<PathValue> path;
    std::optional<PathValue> target;
    bool onPath = true; // absent means the engine saw no problem with the command path
    std::optional<PathValue> replacedFrom;
    std::optional<ProfileInfo> profile;

    friend bool operator==(const CLIInfo &, const CLIInfo &) = default;
};

struct AgentInfo
{
    std::string name;
    bool present = false;
    std::optional<InstallState> skill;
    std::optional<InstallState> instructions;
    bool mayNotLoad = false;
    std::optional<std::string> copyText;
    std::vector<PathValue> paths;

    // The first path naming a SKILL.md, and the first that does not (the agent's note file).
    std::optional<PathValue> skillFile() const;
    std::optional<PathValue> noteFile() const;

    friend bool operator==(const AgentInfo &, const AgentInfo &) = default;
};

struct InstallResponse
{
    struct Results
    {
        std::optional<CLIInfo> cli;
        std::optional<std::vector<AgentInfo>> agents;
    };

    std::optional<std::vector<EngineErrorEntry>> errors;
    std::optional<Results> results;
};

// The sentence that describes the link's state, with paths shortened to "~". `shellLine` is the line
// to paste into the shell profile when the link works but its folder is not on the command path.
struct LinkStatusSentence
{
    std::string text;
    std::optional<std::string> shellLine;

    friend bool operator==(const LinkStatusSentence &, const LinkStatusSentence &) = default;

    // `cli` is none until an answer with a link state has arrived. `runsFromTemporaryCopy` is true when
    // this copy of the app lives somewhere a link to it would not survive.
    static LinkStatusSentence make(const std::optional<CLIInfo> &cli, bool runsFromTemporaryCopy,
                                   std::string_view home);
};

inline constexpr std::string_view kSkillWrittenByOthers =
    "A SKILL.md that Disk Sorvik didn\u2019t write is already here, so Disk Sorvik leaves it alone.";

void fromJson(const json::Json &j, LinkStatus &out);
void fromJson(const json::Json &j, ProfileState &out);
void fromJson(const json::Json &j, InstallState &out);
void fromJson(const json::Json &j, ProfileInfo &out);
void fromJson(const json::Json &j, CLIInfo &out);
void fromJson(const json::Json &j, AgentInfo &out);
void fromJson(const json::Json &j, InstallResponse::Results &out);
void fromJson(const json::Json &j, InstallResponse &out);

} // namespace sorvik
