#pragma once
// One group of the checkup ("Worth fixing", "Good to know") as a card: the title with its count, then one
// row per check, divided by hairlines.

#include "SorvikKit/records/Checkup.h"
#include "SorvikUI/theme/CardFrame.h"

#include <vector>

namespace sorvik {

class CheckRow;
class MaintenanceStore;
class NavigationModel;
class ThemedLabel;

class CheckGroupCard : public CardFrame
{
    Q_OBJECT
public:
    CheckGroupCard(const QString &title, MaintenanceStore &store, NavigationModel &navigation,
                   QWidget *parent = nullptr);

    // Rebuilds the rows when the checks change, else updates them.
    void setItems(const std::vector<Checkup::Item> &items);
    void refresh();

    const std::vector<CheckRow *> &rows() const { return m_rows; }
    CheckRow *row(const std::string &id) const;

private:
    MaintenanceStore &m_store;
    NavigationModel &m_navigation;
    ThemedLabel *m_count;
    QWidget *m_list;
    std::vector<CheckRow *> m_rows;
};

} // namespace sorvik
