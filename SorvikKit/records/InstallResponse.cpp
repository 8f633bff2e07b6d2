/*
 * Decodes the engine's install report and words the state of the command-line link for the user.
 * Decoding is forgiving where a part can be missed: unfamiliar state words become unknown, and a
 * bad profile or path list is dropped while the rest of its record is kept.
 * LinkStatusSentence::make then picks one sentence from the decoded CLIInfo, and a shell line in
 * the single case where the link works but the command path lacks its folder.
 */
#include "SorvikKit/records/InstallResponse.h"

#include "shared/text/PathText.h"

namespace sorvik {

namespace {

// Where an installed engine sits below its prefix; a link target ending so is another copy of us.
constexpr std::string_view kEngineInPrefix = "/libexec/disk-sorvik/sorvik";

// The slash is part of the test, so "/x/SKILL.md" matches and "/x/MY-SKILL.md" does not. skillFile
// and noteFile split an agent's paths by this one rule, so they can't both return the same entry.
bool isSkillFile(const PathValue &path)
{
    return path.display.ends_with("/SKILL.md");
}

} // namespace

std::string ProfileInfo::note() const
{
    if (state == ProfileState::added)
        return "one line added. Open a new Terminal window to use sorvik.";
    return "one line, between sorvik markers";
}

std::optional<PathValue> AgentInfo::skillFile() const
{
    for (const auto &path : paths) {
        if (isSkillFile(path))
            return path;
    }
    return std::nullopt;
}

std::optional<PathValue> AgentInfo::noteFile() const
{
    for (const auto &path : paths) {
        if (!isSkillFile(path))
            return path;
    }
    return std::nullopt;
}

LinkStatusSentence LinkStatusSentence::make(const std::optional<CLIInfo> &cli, bool runsFromTemporaryCopy,
                                            std::string_view home)
{
    if (!cli)
        return { "Checking\u2026", std::nullopt };
    // Tested before the status, so a temporary copy gets this advice even when the engine reports
    // a working link.
    if (runsFromTemporaryCopy)
        return { "Move Disk Sorvik to your Applications folder first. A link to this copy would break when it moves.",
                 std::nullopt };

    // Gives a path in its short form, or the fallback as it stands when the engine sent none.
    auto shown = [home](const std::optional<PathValue> &path, std::string_view fallback) {
        return path ? PathText::tilde(path->display, home) : std::string(fallback);
    };
    const std::string path = shown(cli->path, "~/.local/bin/sorvik");

    switch (cli->status) {
    case LinkStatus::notInstalled:
        return { "Off. Turn it on to use this app\u2019s engine in Terminal. Disk Sorvik links " + path +
                     " to the app and, if Terminal needs it, adds one line to your shell profile.",
                 std::nullopt };
    case LinkStatus::installed:
        if (cli->onPath)
            return { "Ready in Terminal: the same engine as this app, as a command.", std::nullopt };
        // The link exists but a new shell wouldn't find it. The line is a raw string so that its
        // quotes need no escapes, and $HOME stays as text for the user's shell to expand.
        return { "Linked, but Disk Sorvik can\u2019t set up your shell. Add this line to its profile, then open a new "
                 "Terminal window:",
                 R"(export PATH="$HOME/.local/bin:$PATH")" };
    case LinkStatus::installedOther: {
        // Tells another copy of this app from a foreign program by the end of the target. Cutting
        // that ending leaves the prefix: "/opt/x/libexec/disk-sorvik/sorvik" is shown as "/opt/x".
        // The match guarantees the target is at least as long as the ending, so the subtraction
        // can't wrap.
        if (cli->target && cli->target->display.ends_with(kEngineInPrefix)) {
            const auto &target = cli->target->display;
            const auto copy = target.substr(0, target.size() - kEngineInPrefix.size());
            return { "Linked to another copy of Disk Sorvik, at " + PathText::tilde(copy, home) +
                         ". Turn it off and on to link this one.",
                     std::nullopt };
        }
        // Any other target belongs to someone else; a missing one reads "something else".
        return { path + " runs " + shown(cli->target, "something else") + ", so Disk Sorvik leaves it alone.",
                 std::nullopt };
    }
    case LinkStatus::broken:
        return { "The link points to a copy of Disk Sorvik that\u2019s gone. Turn it on to link this copy.",
                 std::nullopt };
    case LinkStatus::conflict:
        return { "Another file is already at " + path + ", so Disk Sorvik leaves it alone.", std::nullopt };
    case LinkStatus::unknown:
        // Leaves the switch for the sentence after it. With each state listed and no default, a
        // compiler can warn when a new LinkStatus lacks a case.
        break;
    }
    return { "Disk Sorvik couldn\u2019t tell whether sorvik is linked.", std::nullopt };
}

void fromJson(const json::Json &j, LinkStatus &out)
{
    out = json::lenientEnum(j, kLinkStatusNames, LinkStatus::unknown);
}

void fromJson(const json::Json &j, ProfileState &out)
{
    out = json::lenientEnum(j, kProfileStateNames, ProfileState::unknown);
}

void fromJson(const json::Json &j, InstallState &out)
{
    out = json::lenientEnum(j, kInstallStateNames, InstallState::unknown);
}

void fromJson(const json::Json &j, ProfileInfo &out)
{
    json::requireObject(j, "ProfileInfo");
    out.path = json::required<PathValue>(j, "path");
    out.state = json::required<ProfileState>(j, "state");
}

void fromJson(const json::Json &j, CLIInfo &out)
{
    json::requireObject(j, "CLIInfo");
    // Unknown covers both a missing status and a word the table lacks, so make still has a
    // sentence for it. A profile's state, by contrast, is required.
    out.status = json::optionalOr<LinkStatus>(j, "status", LinkStatus::unknown);
    out.path = json::optional<PathValue>(j, "path");
    out.target = json::optional<PathValue>(j, "target");
    out.onPath = json::optionalOr<bool>(j, "on_path", true);
    out.replacedFrom = json::optional<PathValue>(j, "replaced_from");
    // A malformed profile spoils only the profile.
    try {
        out.profile = json::optional<ProfileInfo>(j, "profile");
    } catch (const json::DecodeError &) {
        // The throw comes before the assignment, so out could still hold a profile from earlier
        // use; the reset clears it.
        out.profile.reset();
    }
}

void fromJson(const json::Json &j, AgentInfo &out)
{
    json::requireObject(j, "AgentInfo");
    out.name = json::required<std::string>(j, "name");
    out.present = json::optionalOr<bool>(j, "present", false);
    // Absent and unknown stay apart: no key leaves the optional empty, while an unfamiliar word
    // gives InstallState::unknown.
    out.skill = json::optional<InstallState>(j, "skill");
    out.instructions = json::optional<InstallState>(j, "instructions");
    out.mayNotLoad = json::optionalOr<bool>(j, "may_not_load", false);
    out.copyText = json::optional<std::string>(j, "copy_text");
    // A malformed list spoils only the agent's paths.
    try {
        out.paths = json::optionalOr<std::vector<PathValue>>(j, "paths", {});
    } catch (const json::DecodeError &) {
        // As with the profile, clearing removes paths left from earlier use. skillFile and
        // noteFile then return none.
        out.paths.clear();
    }
}

void fromJson(const json::Json &j, InstallResponse::Results &out)
{
    json::requireObject(j, "InstallResponse.Results");
    out.cli = json::optional<CLIInfo>(j, "cli");
    // An absent list stays distinct from an empty one, so a caller can tell no report on agents
    // from a report of none.
    out.agents = json::optional<std::vector<AgentInfo>>(j, "agents");
}

void fromJson(const json::Json &j, InstallResponse &out)
{
    json::requireObject(j, "InstallResponse");
    // Both parts are optional and read independently, so an answer may carry errors, results, both
    // or neither, and callers must check each.
    out.errors = json::optional<std::vector<EngineErrorEntry>>(j, "errors");
    out.results = json::optional<InstallResponse::Results>(j, "results");
}

} // namespace sorvik
