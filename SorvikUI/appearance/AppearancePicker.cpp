#include "SorvikUI/appearance/AppearancePicker.h"

#include "SorvikUI/appearance/AppearanceTile.h"

#include <QHBoxLayout>

namespace sorvik {

AppearancePicker::AppearancePicker(AppAppearance::Choice selection, QWidget *parent)
    : QWidget(parent)
    , m_selection(selection)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    for (std::size_t i = 0; i < appearancesetting::allCases.size(); ++i) {
        const auto option = appearancesetting::allCases[i];
        auto *tile = new AppearanceTile(option, option == selection, this);
        m_tiles[i] = tile;
        row->addWidget(tile, 0, Qt::AlignTop);
        connect(tile, &QAbstractButton::clicked, this, [this, option] {
            setSelection(option);
            Q_EMIT picked(option);
        });
    }
    row->addStretch(1);
}

void AppearancePicker::setSelection(AppAppearance::Choice selection)
{
    m_selection = selection;
    for (auto *tile : m_tiles)
        tile->setSelected(tile->option() == selection);
}

AppearanceTile *AppearancePicker::tile(AppAppearance::Choice option) const
{
    for (auto *tile : m_tiles)
        if (tile->option() == option)
            return tile;
    return nullptr;
}

} // namespace sorvik
