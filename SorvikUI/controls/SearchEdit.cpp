#include "SorvikUI/controls/SearchEdit.h"

#include "SorvikUI/icons/Icons.h"

#include <QAction>

namespace sorvik {
namespace {

// The name Qt gives the action behind a line edit's own clear button.
constexpr auto kClearAction = "_q_qlineeditclearaction";

} // namespace

SearchEdit::SearchEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setClearButtonEnabled(true);
    // The magnifier is a button of the field's own: named, and pressing it puts the keyboard in the field.
    QAction *magnifier = addAction(Icons::icon("magnifyingglass"), QLineEdit::LeadingPosition);
    magnifier->setText(tr("Search"));
    connect(magnifier, &QAction::triggered, this, [this] { setFocus(Qt::OtherFocusReason); });
    if (QAction *clear = clearAction()) {
        clear->setText(tr("Clear"));
        clear->setToolTip(tr("Clear"));
    }
    setPrompt({});
}

void SearchEdit::setPrompt(const QString &prompt)
{
    setPlaceholderText(prompt);
    setAccessibleName(prompt.isEmpty() ? tr("Search") : tr("Search %1").arg(prompt));
}

QAction *SearchEdit::clearAction() const
{
    return findChild<QAction *>(QLatin1String(kClearAction));
}

} // namespace sorvik

#include "moc_SearchEdit.cpp"
