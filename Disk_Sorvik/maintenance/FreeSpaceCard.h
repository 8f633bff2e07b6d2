#pragma once
// The startup disk's free space as the checkup saw it, tied to cleaning: how much is safe to clean now
// with a way to review it on the Overview, or a hint to scan, or why nothing can be said.

#include "SorvikKit/records/Checkup.h"
#include "SorvikUI/theme/CardFrame.h"

#include <optional>

class QPushButton;

namespace sorvik {

class MaintenanceStore;
class NavigationModel;
class ScanStore;
class ThemedLabel;

class FreeSpaceCard : public CardFrame
{
    Q_OBJECT
public:
    FreeSpaceCard(MaintenanceStore &store, NavigationModel &navigation, ScanStore &scan, QWidget *parent = nullptr);

    // The "free-space" check, or none (the title then stands alone).
    void setItem(const std::optional<Checkup::Item> &item);
    void refresh();

    // "safe to clean, 1 item", "safe to clean, 1,024 items".
    static QString safeLine(std::uint64_t count);
    // The trailing sentence when there is no safe total to show; empty when there is one.
    static QString sentenceOf(const MaintenanceStore &store, const ScanStore &scan);

    ThemedLabel *evidence() const { return m_evidence; }
    ThemedLabel *bytes() const { return m_bytes; }
    ThemedLabel *sentence() const { return m_sentence; }
    QPushButton *reviewButton() const { return m_review; }

private:
    MaintenanceStore &m_store;
    NavigationModel &m_navigation;
    ScanStore &m_scan;
    ThemedLabel *m_evidence;
    QWidget *m_figures;
    ThemedLabel *m_bytes;
    ThemedLabel *m_items;
    QPushButton *m_review;
    ThemedLabel *m_sentence;
};

} // namespace sorvik
