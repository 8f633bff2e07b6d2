#pragma once
// The copies of one duplicate set as rows of the copies pane, in the engine's order: the folder that
// holds each copy as crumbs, its tick (a copy the rules do not let change is not checkable, and while a
// deletion runs none is), the Clone and Other Names notes and when it was modified. Setting a row's
// check state asks for a toggle; the store decides.

#include "SorvikKit/files/DuplicateSelection.h"
#include "SorvikKit/records/DuplicatesResult.h"

#include <QAbstractListModel>

#include <functional>
#include <string>
#include <vector>

namespace sorvik {

class CopiesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        TrailRole = Qt::UserRole + 1, // every crumb joined by " › ", when there are two or more
        CloneRole, // bool
        OtherNamesRole, // bool
        TimeRole, // the modification time's text
        PathRole, // the copy's path display
        LossyRole, // bool
    };

    using Toggle = std::function<void(const DuplicatesResult::Member &, const DuplicatesResult::Group &)>;

    CopiesModel(std::string home, Toggle toggle, QObject *parent = nullptr);

    void setGroup(const DuplicatesResult::Group &group, const std::vector<PathValue> &roots);
    void setSelection(const DuplicateSelection &selection);
    // While a deletion runs no copy can be ticked or unticked.
    void setDeleting(bool deleting);

    const DuplicatesResult::Group &group() const { return m_group; }
    const DuplicatesResult::Member *member(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    void allChanged();

    std::string m_home;
    Toggle m_toggle;
    DuplicatesResult::Group m_group;
    std::vector<std::vector<std::string>> m_crumbs;
    DuplicateSelection m_selection;
    bool m_deleting = false;
};

} // namespace sorvik
