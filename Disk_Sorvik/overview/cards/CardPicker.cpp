/*
 * Puts the segmented control that ActivityPicker shows into a fixed-size widget. The titles and
 * the pick callback are stored because rebuild() hands them over again after a new selection or a
 * palette change. setSelected() does not itself call the callback, so an owner can bring the
 * position in line with its own state.
 */
#include "Disk_Sorvik/overview/cards/CardPicker.h"

#include "Disk_Sorvik/overview/HiddenWhileEditing.h"
#include "SorvikUI/controls/PointerCursor.h"

#include <QEvent>
#include <QHBoxLayout>

namespace sorvik {

CardPicker::CardPicker(QStringList titles, const QString &accessibleName, const QString &objectName,
                       const EditingFlag &editing, std::function<void(int)> pick, QWidget *parent)
    : QWidget(parent)
    , m_titles(std::move(titles))
    , m_pick(std::move(pick))
    , m_picker(new QHBoxLayout(this), accessibleName, objectName)
{
    layout()->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    PointerCursor::apply(this);
    HiddenWhileEditing::apply(this, editing);
    rebuild();
}

void CardPicker::setSelected(int selected)
{
    m_selected = selected;
    rebuild();
}

void CardPicker::rebuild()
{
    m_picker.show(
        m_titles, m_selected, lookOf(this), [this](int picked) { m_pick(picked); }, this);
}

void CardPicker::changeEvent(QEvent *event)
{
    // The look is passed in when the control is shown, so a new palette needs a rebuild.
    if (event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

} // namespace sorvik

#include "moc_CardPicker.cpp"
