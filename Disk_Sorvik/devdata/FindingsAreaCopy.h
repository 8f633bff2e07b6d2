/*
 * Bundles the wording of a findings page as plain data, so that one page class can serve both
 * areas. Each static function returns a complete set by value.
 */
#pragma once
// The texts that set the Developer and AI Agents pages apart; everything else they share.

#include <QString>

#include <functional>

namespace sorvik {

struct FindingsAreaCopy
{
    QString navigationTitle;
    QString header;
    QString failureTitle;
    QString noneTitle;
    // A function because the scope is known only when the message is shown; a scope of "Home"
    // makes the text end in "in Home."
    std::function<QString(const QString &scope)> noneMessage;
    QString identifier;

    static FindingsAreaCopy developer()
    {
        // The values are matched to the fields by position, so both functions must follow the
        // declaration order; two swapped strings would still compile.
        return { QStringLiteral("DevTools"),
                 QStringLiteral("Developer"),
                 QStringLiteral("Couldn\u2019t Load Developer Data"),
                 QStringLiteral("No Developer Data"),
                 [](const QString &scope) {
                     return QStringLiteral("No caches, build output, or dependencies from developer tools in %1.")
                         .arg(scope);
                 },
                 QStringLiteral("devtools") };
    }

    static FindingsAreaCopy aiAgents()
    {
        return { QStringLiteral("AI Agents"),
                 QStringLiteral("AI agents"),
                 QStringLiteral("Couldn\u2019t Load AI Agent Data"),
                 QStringLiteral("No AI Agent Data"),
                 [](const QString &scope) {
                     return QStringLiteral("No old versions, caches, logs, or history from AI coding agents in %1.")
                         .arg(scope);
                 },
                 QStringLiteral("aiagents") };
    }
};

} // namespace sorvik
