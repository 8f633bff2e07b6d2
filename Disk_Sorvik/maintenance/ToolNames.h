#pragma once
// The short names the Optimize page gives the engine's maintenance tasks, and the one way it joins a
// list of phrases into a sentence.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace sorvik {

class MaintenanceStore;

class ToolNames
{
public:
    ToolNames() = delete;

    // The tile's name for a task id; none for an id outside the table (the engine's title is shown).
    static std::optional<QString> name(const std::string &taskId);
    // "Mail and Finder." from two phrases, "A, b and c." from three: the first letter upper-cased, a
    // full stop added. Never called with an empty list.
    static QString sentenceList(const QStringList &items);
    // How a check answers to an id: by its own id (the ticks) or by its fix (runs and their outcomes).
    enum class CheckKey { id, fix };
    // The tile's name, else the title of the first check whose key is the id; none otherwise.
    static std::optional<QString> nameOrCheckTitle(const std::string &id, const MaintenanceStore &store, CheckKey key);
    // The same, else the title of the first task with the id, else the id itself.
    static QString displayName(const std::string &id, const MaintenanceStore &store, CheckKey key);
    // The text with its first letter upper-cased, the rest as it is.
    static QString capitalisingFirst(const QString &text);
};

} // namespace sorvik
