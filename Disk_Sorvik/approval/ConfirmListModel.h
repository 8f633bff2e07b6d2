#pragma once
// The lines of the approval panel's list, in order: for each section its header, its note and its rows
// (or tasks), then the heading and rows of what stays. A line knows its words for assistive
// technologies and what a click on it does; the delegate draws it.

#include "Disk_Sorvik/approval/ConfirmItemRow.h"
#include "Disk_Sorvik/approval/ConfirmStaysRow.h"
#include "Disk_Sorvik/approval/ConfirmTaskRow.h"
#include "Disk_Sorvik/review/CleanReviewCheckbox.h"
#include "SorvikKit/approvals/ApprovalChoice.h"

#include <QAbstractListModel>
#include <QAccessible>

#include <vector>

namespace sorvik {

class ConfirmPanelModel;

class ConfirmListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    struct Entry
    {
        enum class Kind { header, note, item, task, staysHeading, stays, end };
        Kind kind = Kind::end;
        ApprovalChoice::Section section = ApprovalChoice::Section::safe;
        std::size_t index = 0; // the request's row, task or stays entry
    };

    ConfirmListModel(ConfirmPanelModel &panel, QString home, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const Entry &entry(int row) const { return m_entries.at(std::size_t(row)); }
    const ConfirmPanelModel &panel() const { return m_panel; }
    // The ticks change only while the panel asks.
    bool isInteractive() const;
    // A click on the line (a header's only on its box) changes ticks: not for notes, stays or fixed rows.
    bool isActionable(int row) const;
    void activate(int row);

    CleanReviewCheckbox headerBox(ApprovalChoice::Section section) const;
    // "1 task", "3 items · 1.2 GB".
    QString headerSummary(ApprovalChoice::Section section) const;
    ConfirmItemRow itemRow(std::size_t index) const;
    ConfirmTaskRow taskRow(std::size_t index) const;
    ConfirmStaysRow staysRow(std::size_t index) const;

    QString accessibleLabel(int row) const;
    QAccessible::Role accessibleRole(int row) const;
    QAccessible::State accessibleState(int row) const;

private:
    void build();
    void ticksChanged();

    ConfirmPanelModel &m_panel;
    QString m_home;
    std::vector<Entry> m_entries;
};

} // namespace sorvik
