#pragma once
// The sending side of the app socket, for a second launch of the app, the monitor and the widget host:
// tell whether the app runs, and hand it links to open. Blocks the calling thread for at most the given
// time, so programs with a window call it off their main thread. Needs no application object.

#include <QStringList>

#include <chrono>
#include <string>

namespace sorvik::platform {

class RunningApp
{
public:
    enum class Delivery {
        Delivered, // the app took the links
        NotRunning, // nothing of ours listens there
        Refused, // something answered but did not take them (another user's socket, an old app, a time-out)
    };

    // True when our own app accepts connections at socketPath.
    static bool isListening(const std::string &socketPath);

    // Sends the links (none: show the window again). An app that has only just taken its lock may not
    // listen yet: connecting is retried until the time is up.
    static Delivery send(const std::string &socketPath, const QStringList &urls,
                         std::chrono::milliseconds limit = std::chrono::seconds(5));
    // The same without waiting for an app that does not listen yet: then NotRunning at once.
    static Delivery sendIfListening(const std::string &socketPath, const QStringList &urls,
                                    std::chrono::milliseconds limit = std::chrono::seconds(5));
};

} // namespace sorvik::platform
