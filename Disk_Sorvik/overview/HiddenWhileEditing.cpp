/*
 * Ties a control's visibility to the editing flag while the layout keeps its space reserved.
 */
#include "Disk_Sorvik/overview/HiddenWhileEditing.h"

#include "Disk_Sorvik/overview/EditingFlag.h"

#include <QWidget>

namespace sorvik {

void HiddenWhileEditing::apply(QWidget *control, const EditingFlag &editing)
{
    QSizePolicy policy = control->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    control->setSizePolicy(policy);
    const auto follow = [control, &editing] {
        control->setVisible(!editing.isOn());
    };
    // With control as the context object, the connection ends when the control is destroyed, so
    // follow never reaches a dead widget.
    QObject::connect(&editing, &EditingFlag::changed, control, follow);
    if (editing.isOn())
        control->setVisible(false);
}

} // namespace sorvik
