/*
 * Builds one tile per appearance choice and ties them into a ChoiceGroup that reports which one
 * was chosen. The index in allCases serves as tile position, array index and button id alike, so
 * an id from the group leads straight back to its tile and option. A user's choice updates
 * m_selection before picked() is emitted; setSelection() goes the other way, from option to id.
 */
#include "SorvikUI/appearance/AppearancePicker.h"

#include "SorvikUI/appearance/AppearanceTile.h"
#include "SorvikUI/controls/ChoiceGroup.h"

#include <QHBoxLayout>

namespace sorvik {

AppearancePicker::AppearancePicker(AppAppearance::Choice selection, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_group(new ChoiceGroup(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    // m_tiles has room for three, so allCases must not grow beyond that without it.
    for (std::size_t i = 0; i < appearancesetting::allCases.size(); ++i) {
        const auto option = appearancesetting::allCases[i];
        auto *tile = new AppearanceTile(option, option == selection, this);
        m_tiles[i] = tile;
        row->addWidget(tile, 0, Qt::AlignTop);
        m_group->addButton(tile, int(i));
    }
    connect(m_group, &ChoiceGroup::chosen, this, [this](int id) {
        m_selection = m_tiles[std::size_t(id)]->option();
        Q_EMIT picked(m_selection);
    });
    row->addStretch(1);
}

void AppearancePicker::setSelection(AppAppearance::Choice selection)
{
    m_selection = selection;
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->option() == selection)
            m_group->select(int(i));
}

AppearanceTile *AppearancePicker::tile(AppAppearance::Choice option) const
{
    for (auto *tile : m_tiles)
        if (tile->option() == option)
            return tile;
    return nullptr;
}

} // namespace sorvik

#include "moc_AppearancePicker.cpp"
