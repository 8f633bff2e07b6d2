#include "Disk_Sorvik/files/SearchStates.h"

#include "Disk_Sorvik/files/ScanStateViews.h"

#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QEvent>
#include <QLabel>

namespace sorvik::search {
namespace {

// Recolours its widget's text whenever the look it inherits changes.
class Tone : public QObject
{
public:
    Tone(QWidget *widget, bool secondary)
        : QObject(widget)
        , m_secondary(secondary)
    {
        widget->installEventFilter(this);
        apply(widget);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::Polish)
            apply(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void apply(QWidget *widget) const
    {
        const QColor color = (m_secondary ? Theme::inkSecondary : Theme::ink).resolve(widget);
        if (widget->palette().color(QPalette::WindowText) == color && widget->palette().color(QPalette::Text) == color)
            return;
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }

    bool m_secondary;
};

} // namespace

QLabel *textLabel(const QString &text, TextStyle style, bool secondary, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(Typography::font(style));
    useTone(shown, secondary);
    return shown;
}

void useTone(QWidget *widget, bool secondary)
{
    delete widget->findChild<QObject *>(QStringLiteral("searchTone"), Qt::FindDirectChildrenOnly);
    (new Tone(widget, secondary))->setObjectName(QStringLiteral("searchTone"));
}

QWidget *messageView(const QString &title, const QString &message, std::initializer_list<QWidget *> actions,
                     QWidget *parent)
{
    QWidget *view = ScanStateViews::message({}, title, message, QList<QWidget *>(actions));
    if (parent)
        view->setParent(parent);
    return view;
}

QLabel *messageTitle(QWidget *message)
{
    return message->findChild<QLabel *>(QStringLiteral("message.title"));
}

QLabel *messageText(QWidget *message)
{
    return message->findChild<QLabel *>(QStringLiteral("message.text"));
}

QWidget *spinner(bool large, QWidget *parent)
{
    return new Spinner(large ? 32 : Spinner::kSmall, parent);
}

} // namespace sorvik::search
