#pragma once
// The sidebar's list as rows: Search on its own, then the "Storage" and "System" sections under their
// headers (the pinned pages are not in it). Each page row tells whether its page exists, whether it is
// the selected page, and the count its badge shows.

#include "SorvikKit/shell/SidebarItem.h"

#include <QAbstractListModel>

#include <functional>
#include <optional>
#include <vector>

namespace sorvik {

class NavigationModel;

class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, SelectedRole, BadgeRole, SymbolRole };

    // A page row, or a section header (no item).
    struct Row
    {
        std::optional<SidebarItem> item;
        const char *header = nullptr;
    };

    SidebarModel(NavigationModel &navigation, std::function<bool(SidebarItem)> hasPage, QObject *parent = nullptr);

    static const std::vector<Row> &rows();
    // The pages pinned below the list, in order.
    static const std::vector<SidebarItem> &pinned();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex indexOf(SidebarItem item) const;
    std::optional<SidebarItem> itemAt(const QModelIndex &index) const;
    bool hasPage(SidebarItem item) const { return m_hasPage(item); }

    // The checks worth fixing, shown next to Optimize; 0 shows no badge.
    void setWorthFixingCount(int count);

private:
    void selectionChanged();

    NavigationModel &m_navigation;
    std::function<bool(SidebarItem)> m_hasPage;
    int m_worthFixing = 0;
};

} // namespace sorvik
