#pragma once
// The short names the Optimize page gives the engine's maintenance tasks, and the one way it joins a
// list of phrases into a sentence.

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace sorvik {

class ToolNames
{
public:
    ToolNames() = delete;

    // The tile's name for a task id; none for an id outside the table (the engine's title is shown).
    static std::optional<QString> name(const std::string &taskId);
    // "Mail and Finder." from two phrases, "A, b and c." from three: the first letter upper-cased, a
    // full stop added. Never called with an empty list.
    static QString sentenceList(const QStringList &items);
    // The text with its first letter upper-cased, the rest as it is.
    static QString capitalisingFirst(const QString &text);
};

} // namespace sorvik
