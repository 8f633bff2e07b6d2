#pragma once
// The one line a launch sends to the running app: {"v":1,"urls":[...]}. No links means "reopen": show
// the window again.

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace sorvik::platform {

struct AppMessage
{
    static constexpr int kVersion = 1;

    // The line with its line feed.
    static QByteArray encode(const QStringList &urls);
    // The links of a line without its line feed; none when it is not a message of this version.
    static std::optional<QStringList> decode(const QByteArray &line);
};

} // namespace sorvik::platform
