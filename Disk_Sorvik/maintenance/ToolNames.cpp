/*
 * Finds a readable name for an id and joins phrases into a sentence. The lookups build on one
 * another: the fixed table, then the checkup's titles, then the task list, and last the id itself,
 * so a display name can be had for any id.
 */
#include "Disk_Sorvik/maintenance/ToolNames.h"

#include "SorvikKit/maintenance/MaintenanceStore.h"

#include <map>

namespace sorvik {

std::optional<QString> ToolNames::name(const std::string &taskId)
{
    // Built once, on the first call, and shared by later ones.
    static const std::map<std::string, QString> names {
        { "fonts", QStringLiteral("Font caches") },
        { "dns", QStringLiteral("DNS cache") },
        { "spotlight", QStringLiteral("File index") },
        { "icon-cache", QStringLiteral("Icon cache") },
    };
    const auto found = names.find(taskId);
    return found == names.end() ? std::nullopt : std::optional<QString>(found->second);
}

std::optional<QString> ToolNames::nameOrCheckTitle(const std::string &id, const MaintenanceStore &store, CheckKey key)
{
    if (auto tile = name(id))
        return tile;
    if (const auto &checkup = store.checkup()) {
        for (const auto &check : checkup->checks) {
            // A check without a fix never equals an id, so it is passed over when matching by fix.
            if (key == CheckKey::id ? check.id == id : check.fix == id)
                return QString::fromStdString(check.title);
        }
    }
    return std::nullopt;
}

QString ToolNames::displayName(const std::string &id, const MaintenanceStore &store, CheckKey key)
{
    if (auto title = nameOrCheckTitle(id, store, key))
        return *title;
    for (const auto &task : store.tasks()) {
        if (task.id == id)
            return QString::fromStdString(task.title);
    }
    return QString::fromStdString(id);
}

QString ToolNames::sentenceList(const QStringList &items)
{
    // The last item is joined with "and", the others with commas; a single item is taken as it is.
    QString text = items.size() < 2
        ? items.value(0)
        : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + items.back();
    return capitalisingFirst(text) + QLatin1Char('.');
}

QString ToolNames::capitalisingFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace sorvik
