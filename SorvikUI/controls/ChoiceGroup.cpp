/*
 * Passes the group's toggles on as chosen(), except those that select() causes itself.
 */
#include "SorvikUI/controls/ChoiceGroup.h"

#include <QAbstractButton>

namespace sorvik {

ChoiceGroup::ChoiceGroup(QObject *parent)
    : QButtonGroup(parent)
{
    setExclusive(true);
    connect(this, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A switch toggles two buttons; the one going off is dropped here.
        if (checked && !m_selecting)
            Q_EMIT chosen(id);
    });
}

void ChoiceGroup::select(int id)
{
    QAbstractButton *chosenButton = button(id);
    if (!chosenButton)
        return;
    // setChecked() emits idToggled before it returns, so the flag need only span this call.
    m_selecting = true;
    chosenButton->setChecked(true);
    m_selecting = false;
}

} // namespace sorvik

#include "moc_ChoiceGroup.cpp"
