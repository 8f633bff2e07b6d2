#include "SorvikUI/controls/ChoiceMenu.h"

#include "SorvikUI/controls/PointerCursor.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

namespace sorvik {

ChoiceMenu::ChoiceMenu(QWidget *parent)
    : QComboBox(parent)
{
    PointerCursor::apply(this);
    connect(this, &QComboBox::activated, this, &ChoiceMenu::chosen);
    // A screen reader's "Toggle" on an item of the open list selects that item and nothing more; the
    // pointer and the keys move the list's current item with its selection. Looked at once the selection
    // model is done, a selection away from the current item is such a pick.
    connect(view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { QMetaObject::invokeMethod(this, &ChoiceMenu::takePickedItem, Qt::QueuedConnection); });
}

void ChoiceMenu::takePickedItem()
{
    QAbstractItemView *list = view();
    if (!list->isVisible())
        return;
    const QModelIndexList picked = list->selectionModel()->selectedIndexes();
    if (picked.size() != 1 || picked.front() == list->currentIndex())
        return;
    const int index = picked.front().row();
    hidePopup();
    setCurrentIndex(index);
    Q_EMIT chosen(index);
}

} // namespace sorvik

#include "moc_ChoiceMenu.cpp"
