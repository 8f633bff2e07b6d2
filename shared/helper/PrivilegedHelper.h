#pragma once
// Everything the app and the privileged helper must agree on: the helper's socket and units, the
// administrator tasks with their polkit actions and prompts, how the helper checks a caller's
// authorisation, the engine's command line and environment for a run as root, and the limits.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sorvik {

class PrivilegedHelper
{
public:
    PrivilegedHelper() = delete;

    struct Task
    {
        std::string id; // the task's name on the wire and on the engine's command line
        std::string right; // the polkit action that grants it
        std::string prompt; // what the authentication dialog says
        bool operator==(const Task &) const = default;
    };

    static constexpr std::string_view serviceName = "com.qetra.DiskSorvik.Helper";
    static constexpr std::string_view appIdentifier = "com.qetra.DiskSorvik";
    // systemd socket activation: the unit listens, the service exits when idle.
    static constexpr std::string_view socketPath = "/run/disk-sorvik/helper.sock";
    static constexpr std::string_view socketUnit = "disk-sorvik-helper.socket";
    static constexpr std::string_view serviceUnit = "disk-sorvik-helper.service";
    static constexpr std::string_view policyFile = "com.qetra.DiskSorvik.policy";
    // The polkit default each action is declared with: an administrator's password every time.
    static constexpr std::string_view rightRule = "auth_admin";
    static constexpr double runLimit = 900;
    static constexpr std::size_t outputLimit = 1'048'576;
    static constexpr double idleExit = 30;
    // The longest a run may block the helper: the run limit, 5 s after the stop, 5 s after the kill and
    // 5 s for the output. The app waits a little longer than that for any reply.
    static constexpr double replyWait = 960;
    // Bounds on the helper's socket, which every local user can reach.
    static constexpr std::size_t requestLineLimit = 64 * 1024;
    static constexpr double firstLineWait = 10;
    static constexpr int maxConnections = 8;
    // pkcheck's exit status when the user dismissed the dialog: a cancel, not an error.
    static constexpr int pkcheckDismissed = 3;

    static const std::vector<Task> &tasks();
    // Exact match on the id.
    static std::optional<Task> task(std::string_view id);

    // <prefix>/bin/disk-sorvik, <prefix>/libexec/disk-sorvik/disk-sorvik-helper and .../sorvik, the
    // root-owned installed copies.
    static std::filesystem::path appProgram(const std::filesystem::path &prefix);
    static std::filesystem::path helperProgram(const std::filesystem::path &prefix);
    static std::filesystem::path installedEngine(const std::filesystem::path &prefix);

    // pkcheck --action-id <right> --process <pid>,<start time>,<uid> --allow-user-interaction
    static std::vector<std::string> authorizationCheck(const Task &task, pid_t pid, std::uint64_t startTime, uid_t uid);

    // maintain <id> --yes --json
    static std::vector<std::string> engineArguments(const Task &task);
    // The whole environment of a run as root on behalf of a user; nothing is inherited.
    static std::map<std::string, std::string> engineEnvironment(uid_t callerUID);
    // Where that run finds the system's tools (its PATH).
    static constexpr const char *kEngineSearchPath = "/usr/bin:/bin:/usr/sbin:/sbin";

    // Client-supplied task text as it may appear in the log: control characters escaped, at most
    // 64 characters kept.
    static std::string loggableTaskText(std::string_view text);
};

} // namespace sorvik
