#pragma once
// Opens our links in the app for the programs without a window of their own (the monitor, the widget
// host): hands the link to the running app, or starts the app with it when none listens. Talking to
// the app may wait for it, so each link is handled on a thread of its own; the caller never blocks.

#include "platform/instance/LinkOpener.h"

#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sorvik::platform {

class AppOpener final : public LinkOpener
{
public:
    // app: the app's program; socketPath: where the running app listens (none: start the app).
    AppOpener(std::string app, std::optional<std::string> socketPath);
    // Waits for the links still being handed over.
    ~AppOpener();
    AppOpener(const AppOpener &) = delete;
    AppOpener &operator=(const AppOpener &) = delete;

    void open(const std::string &link) override;
    void openInBackground(const std::string &link, std::function<void(bool delivered)> delivered) override;

    // The app's switch for a launch without a window.
    static constexpr const char *kBackgroundOption = "--background";

    // The app of the prefix a program in libexec/disk-sorvik/ belongs to: <prefix>/bin/disk-sorvik.
    static std::string appBeside(const std::string &libexecProgram);
    // The running app's socket for this user; none when there is no private folder for it.
    static std::optional<std::string> currentSocketPath();

private:
    struct Worker
    {
        std::atomic<bool> finished { false };
        std::thread thread;
    };

    void run(std::function<void()> work);
    // Whether the running app took the link or an app was started with it.
    bool deliver(const std::string &link, const QStringList &startOptions) const;
    bool startApp(const std::string &link, const QStringList &startOptions) const;
    void joinFinished();

    const std::string m_app;
    const std::optional<std::string> m_socketPath;
    std::mutex m_mutex;
    std::list<std::unique_ptr<Worker>> m_workers;
};

} // namespace sorvik::platform
