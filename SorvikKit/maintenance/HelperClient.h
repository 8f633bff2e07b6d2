#pragma once
// The app's side of the privileged helper. Its status comes from where the app runs and whether the
// helper's root-owned socket exists; adding and removing the helper enable or disable its socket unit
// through pkexec (polkit asks for the password). A run connects to the socket, checks that root serves
// it and that the helper is this very build, then sends the task and waits for the answer; polkit asks
// for the password inside that run. Calls wait on threads of their own and post their completion to
// the executor the client was given.

#include "SorvikKit/maintenance/HelperService.h"
#include "shared/core/Executor.h"
#include "shared/core/ProductVersion.h"
#include "shared/core/WorkerThreads.h"
#include "shared/ipc/UnixSocket.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace sorvik {

class HelperClient final : public HelperService
{
public:
    struct Setup
    {
        std::string socketPath = std::string(PrivilegedHelper::socketPath);
        // Who the installed files, the socket and the helper process belong to.
        uid_t systemUID = 0;
        // The running app's file; empty: this process's own.
        std::string program;
        // A program inside the build tree is never the installed app (see BuiltEngine::buildTree()).
        std::string buildTree;
        std::string pkexec = "/usr/bin/pkexec";
        std::string versionText = ProductVersion::text();
        std::chrono::milliseconds replyWait { static_cast<long long>(PrivilegedHelper::replyWait * 1000) };
    };

    // replyOn must outlive the client.
    HelperClient(Setup setup, Executor &replyOn);
    // Abandons the calls still under way: their connections are closed, a pending pkexec is ended, and
    // their completions are dropped.
    ~HelperClient() override;
    HelperClient(const HelperClient &) = delete;
    HelperClient &operator=(const HelperClient &) = delete;

    HelperStatus status() const override;
    // A failure's text is the command that did not succeed, so the user can run it by hand.
    void registerHelper(ChangeDone done) override;
    void unregisterHelper(ChangeDone done) override;
    void run(const PrivilegedHelper::Task &task, RunDone done) override;

    // "pkexec systemctl enable --now disk-sorvik-helper.socket", and the same with "disable".
    static std::string registerCommand();
    static std::string unregisterCommand();

    struct Call;

private:
    bool runsInstalled() const;
    void changeUnit(const std::string &action, ChangeDone done);
    std::optional<std::string> runUnitCommand(const std::string &action, Call &call) const;
    std::optional<int> runPkexec(const std::string &action, Call &call) const;
    HelperRunResult runTask(const PrivilegedHelper::Task &task, Call &call) const;
    HelperRunResult converse(const UnixSocket &socket, const PrivilegedHelper::Task &task) const;
    void start(std::function<void(Call &)> work);

    const Setup m_setup;
    Executor &m_replyOn;
    std::mutex m_mutex;
    WorkerThreads<Call> m_calls;
};

} // namespace sorvik
