/*
 * Announces by changing what a zero-sized widget reports about itself. announce() stores the text,
 * hides the widget and shows it again, then sends a name change. The accessible interface keeps no
 * copy: asked for the name, it reads the widget's current text.
 */
#include "SorvikUI/accessibility/Announcer.h"

#include "SorvikUI/accessibility/AccessibleFactory.h"
#include <QAccessible>
#include <QAccessibleWidget>

namespace sorvik {
namespace {

class AnnouncerAccessible : public QAccessibleWidget
{
public:
    explicit AnnouncerAccessible(Announcer *announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return static_cast<Announcer *>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

} // namespace

Announcer::Announcer(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterface<Announcer, AnnouncerAccessible>();
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Not shown with its window: a notification shows only once it has words.
    setVisible(false);
}

void Announcer::announce(const QString &text)
{
    if (text.isEmpty())
        return;
    // Stored before the widget is shown and the event sent, so whoever asks for the name in
    // response gets the new text.
    m_text = text;
    hide();
    // Under a hidden parent the widget stays hidden and only the name change goes out.
    if (parentWidget() && parentWidget()->isVisible())
        show();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

} // namespace sorvik

#include "moc_Announcer.cpp"
