#pragma once
// The strip at the bottom of the Search page, the deletion bar over the ticked hits: with nothing of the
// page being deleted, the ticked hits summed up with "Deselect All" and "Delete…", which asks before it
// deletes them.

#include "Disk_Sorvik/frame/DeletionBar.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace sorvik {

class SearchStore;

class SearchBar : public DeletionBar
{
    Q_OBJECT
public:
    SearchBar(SearchStore &search, CleanupStore &cleanup, JobCenter &jobs, QWidget *parent = nullptr);

    QLabel *summary() const { return m_summary; }
    QPushButton *deselectAll() const { return m_deselect; }
    QPushButton *deleteButton() const { return m_delete; }

    // The alert's message and text for the ticked hits: "Delete N items (size)?", then up to five names,
    // "and N others", and the closing sentence.
    static QString confirmTitle(std::uint64_t count, std::uint64_t bytes);
    static QString confirmText(const std::vector<std::string> &names);

    // Asks before deleting the ticked hits; returns the alert.
    QWidget *confirmDelete();

private:
    void refreshOwn() override;

    SearchStore &m_search;
    QLabel *m_summary;
    QPushButton *m_deselect;
    QPushButton *m_delete;
};

} // namespace sorvik
