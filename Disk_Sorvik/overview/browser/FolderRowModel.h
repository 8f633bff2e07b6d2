#pragma once
// The rows of the folder browser: one per entry of the listing, in the engine's order, with the
// entry's share of the folder and the colour of its stretch of the folder's bar (the rest's colour
// for entries beyond the first eight or of size 0).

#include "SorvikKit/records/Listing.h"
#include "SorvikUI/theme/ThemeColor.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace sorvik {

class FolderRowModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        nameRole = Qt::UserRole + 1, // the entry's name as shown
        noteRole, // "Partly read" and the like; empty without one
        pathRole, // the entry's full path
        isFileRole,
        fractionRole, // its share of the folder, 0 to 1
        sizeRole, // its size as text
        percentRole, // its share as text
    };

    explicit FolderRowModel(QObject *parent = nullptr);

    void setListing(Listing listing);
    const Listing &listing() const { return m_listing; }
    const Listing::Entry &entry(int row) const { return m_listing.entries[std::size_t(row)]; }
    // The row of the first entry with that name; none for a name the listing does not hold.
    std::optional<int> rowOf(const QString &name) const;

    // The entry's share of the folder: its size over the folder's total, at most 1; 0 for a total of 0.
    static double fraction(const Listing &listing, const Listing::Entry &entry);
    // Folders read fully or in part open in the browser; everything else is previewed.
    static bool opensInBrowser(const Listing::Entry &entry);
    ThemeColor color(int row) const { return m_colors[std::size_t(row)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    Listing m_listing;
    std::vector<ThemeColor> m_colors;
};

} // namespace sorvik
