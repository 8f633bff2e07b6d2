#pragma once
// The sets of an answer as rows of the Duplicates page's left list, in the engine's order: each set's
// name, "<copies> of <size>", and what deleting every copy but one frees.

#include "SorvikKit/records/DuplicatesResult.h"

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <vector>

namespace sorvik {

class DuplicateSetsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        SubtitleRole = Qt::UserRole + 1, // "3 copies of 4.7 MB"
        ReclaimRole, // "9.4 MB"
        ShaRole,
    };

    explicit DuplicateSetsModel(QObject *parent = nullptr);

    // Keeps the rows when the sets are the same ones in the same order, so the list keeps its place.
    void setGroups(const std::vector<DuplicatesResult::Group> &groups);
    const std::vector<DuplicatesResult::Group> &groups() const { return m_groups; }
    // The row of the set with this sha256.
    std::optional<int> rowOf(const std::string &sha256) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The set's name as shown, shared by the row and the copies pane's header.
    static QString title(const DuplicatesResult::Group &group);
    // "<copies> of <size>", shared by the row and the copies pane's header.
    static QString subtitle(const DuplicatesResult::Group &group);

private:
    std::vector<DuplicatesResult::Group> m_groups;
};

} // namespace sorvik
