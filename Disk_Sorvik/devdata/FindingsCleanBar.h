#pragma once
// The foot of a findings page, the deletion bar of the area's clean: what is ticked and the Clean
// button; after the user confirms, the clean's progress ("Cleaning…") with Stop; then what was freed,
// or why the clean failed, until Done. It shows the cleanup store's state only while the cleanup is
// this area's own.

#include "Disk_Sorvik/frame/DeletionBar.h"
#include "SorvikKit/devdata/FindingsAreaStore.h"

class QMessageBox;
class QPushButton;

namespace sorvik {

class ThemedLabel;

class FindingsCleanBar : public DeletionBar
{
    Q_OBJECT
public:
    FindingsCleanBar(FindingsAreaStore &store, JobCenter &jobs, const QString &identifier, QWidget *parent = nullptr);

    static QString summary(std::uint64_t count, std::uint64_t bytes);
    static QString buttonTitle(std::uint64_t count, std::uint64_t bytes);

    // Asks about the ticked findings as they are now; a yes deletes exactly those.
    QMessageBox *confirm();

    QPushButton *cleanButton() const { return m_clean; }
    ThemedLabel *summaryLabel() const { return m_summary; }
    ThemedLabel *refusalLabel() const { return m_refusal; }

private:
    QWidget *buildSelection();
    void refreshOwn() override;
    Outcome outcomeOf(const CleanupState &state) const override;
    void start(const FindingsAreaStore::Snapshot &snapshot);

    FindingsAreaStore &m_store;
    ThemedLabel *m_summary;
    ThemedLabel *m_refusal;
    QPushButton *m_clean;
};

} // namespace sorvik
