#pragma once
// The rows of the leftovers list: one per group of removed-app data whose bundle id holds the search
// text, in the engine's order, ticked as the apps store says. Ticks are handed back as toggles.

#include "SorvikKit/records/DeletedAppLeftovers.h"

#include <QAbstractListModel>

#include <vector>

namespace sorvik {

class AppsStore;

class LeftoversModel : public QAbstractListModel
{
    Q_OBJECT
public:
    // The group itself, for the delegate that draws the row.
    static constexpr int kGroupRole = Qt::UserRole + 1;

    explicit LeftoversModel(AppsStore &apps, QObject *parent = nullptr);

    void setSearch(const QString &text);
    const DeletedAppLeftovers::Group &groupAt(int row) const { return m_groups[std::size_t(row)]; }
    // Whether a group shows for the search: its bundle id holds the text, letter case ignored.
    static bool matches(const DeletedAppLeftovers::Group &group, const QString &search);
    // Toggles the row's group when it can be ticked.
    void toggle(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void rebuild();

    AppsStore &m_apps;
    QString m_search;
    std::vector<DeletedAppLeftovers::Group> m_groups;
};

} // namespace sorvik

Q_DECLARE_METATYPE(const sorvik::DeletedAppLeftovers::Group *)
