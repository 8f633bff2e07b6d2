/*
 * Shows a titled card with a count and one CheckRow for each item, separated by dividers.
 * setItems() compares the new items with the rows on show: if the ids match in order, the rows
 * stay and only take the new data, otherwise the whole list is rebuilt. m_rows holds the rows in
 * display order without owning them; they are children of m_list.
 */
#include "Disk_Sorvik/maintenance/CheckGroupCard.h"

#include "Disk_Sorvik/maintenance/CheckRow.h"
#include "SorvikUI/controls/Divider.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {

CheckGroupCard::CheckGroupCard(const QString &title, MaintenanceStore &store, NavigationModel &navigation,
                               QWidget *parent)
    : CardFrame(parent)
    , m_store(store)
    , m_navigation(navigation)
{
    content()->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(6);
    heading->setContentsMargins(0, 0, 0, 6);
    // The labels start without a parent and get one when the heading is added to the card's layout
    // below.
    heading->addWidget(&(new ThemedLabel(title, TextStyle::headline, Theme::ink))->weight(QFont::DemiBold));
    m_count = &(new ThemedLabel({}, TextStyle::headline, Theme::inkSecondary))->weight(QFont::DemiBold);
    heading->addWidget(m_count);
    heading->addStretch(1);
    content()->addLayout(heading);
    m_list = new QWidget;
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    content()->addWidget(m_list);
    setAccessibleName(title);
}

CheckRow *CheckGroupCard::row(const std::string &id) const
{
    // A linear search by item id, giving null when no row shows it.
    const auto found = std::find_if(m_rows.begin(), m_rows.end(), [&](CheckRow *r) { return r->item().id == id; });
    return found == m_rows.end() ? nullptr : *found;
}

void CheckGroupCard::setItems(const std::vector<Checkup::Item> &items)
{
    m_count->showText(QString::number(items.size()));
    // The sizes are compared first because std::equal reads as many rows as there are items and
    // would run past the end of a shorter m_rows. The same ids in another order count as
    // different.
    const bool same = items.size() == m_rows.size() &&
        std::equal(items.begin(), items.end(), m_rows.begin(),
                   [](const Checkup::Item &item, CheckRow *row) { return row->item().id == item.id; });
    if (same) {
        for (std::size_t i = 0; i < items.size(); ++i)
            m_rows[i]->setItem(items[i]);
        return;
    }
    auto *list = m_list->layout();
    while (QLayoutItem *old = list->takeAt(0)) {
        if (QWidget *row = old->widget()) {
            // deleteLater() waits for the event loop, so the old widget is hidden now to keep it
            // from showing beside the new rows.
            row->hide();
            row->deleteLater();
        }
        // takeAt() passes the item to the caller, and deleting it does not delete the widget it
        // wraps.
        delete old;
    }
    // The old pointers must go before the loop, which also relies on an empty m_rows to recognise
    // the first row: three items get two dividers.
    m_rows.clear();
    for (const auto &item : items) {
        if (!m_rows.empty()) {
            auto *divider = new Divider(m_list);
            list->addWidget(divider);
            divider->show();
        }
        auto *row = new CheckRow(item, m_store, m_navigation, m_list);
        list->addWidget(row);
        // A widget created under a parent that is already on screen starts hidden, so it is shown
        // here.
        row->show();
        m_rows.push_back(row);
    }
}

void CheckGroupCard::refresh()
{
    for (CheckRow *row : m_rows)
        row->refresh();
}

} // namespace sorvik

#include "moc_CheckGroupCard.cpp"
