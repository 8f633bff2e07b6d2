#pragma once
// One finding of a findings page as the items of the page's list: its tick (only where it can be ticked),
// its title, the badge of a finding that is not plainly safe, its path shortened in the middle, its size.
// The list draws title, badge and path as two lines of the title column.

#include "SorvikKit/devdata/FindingSelection.h"
#include "SorvikKit/records/FindingsResult.h"

#include <QList>
#include <QString>

#include <optional>

class QStandardItem;

namespace sorvik {

class FindingRow
{
public:
    FindingRow() = delete;

    enum Column { titleColumn, badgeColumn, pathColumn, sizeColumn, columnCount };
    // The finding's path on every item of its row; empty on section and project rows.
    static constexpr int kPathRole = Qt::UserRole + 1;
    // On the title item of a finding, numbered after the section's project role: the path shown under
    // the title (also for lossy paths), the badge's label and its help text.
    static constexpr int kSubtitleRole = Qt::UserRole + 3;
    static constexpr int kBadgeRole = Qt::UserRole + 4;
    static constexpr int kBadgeHelpRole = Qt::UserRole + 5;

    struct Badge
    {
        QString label;
        QString help;
        bool operator==(const Badge &) const = default;
    };

    static std::optional<Badge> badge(const Finding &finding);
    // The explanation, then what regenerates it, joined by one space when both are there.
    static QString explanation(const Finding &finding);
    static QList<QStandardItem *> items(const Finding &finding, const FindingSelection &selection, bool enabled);
};

} // namespace sorvik
