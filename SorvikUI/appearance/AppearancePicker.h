#pragma once
// The appearance choice as three tiles in a row (Auto, Light, Dark). The owner holds the choice: it
// sets the selection, and hears through picked() which tile the user chose, by a click, the keyboard or
// a screen reader's action alike.

#include "SorvikUI/appearance/AppAppearance.h"

#include <QWidget>

#include <array>

namespace sorvik {

class AppearanceTile;
class ChoiceGroup;

class AppearancePicker : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 16;

    explicit AppearancePicker(AppAppearance::Choice selection, QWidget *parent = nullptr);

    AppAppearance::Choice selection() const { return m_selection; }
    // Marks the tile of the choice; announces nothing.
    void setSelection(AppAppearance::Choice selection);

    AppearanceTile *tile(AppAppearance::Choice option) const;

Q_SIGNALS:
    // The user chose another tile; the selection is already changed.
    void picked(sorvik::AppAppearance::Choice choice);

private:
    AppAppearance::Choice m_selection;
    ChoiceGroup *m_group;
    std::array<AppearanceTile *, 3> m_tiles {};
};

} // namespace sorvik
