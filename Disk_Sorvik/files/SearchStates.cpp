/*
 * Supplies the small parts the Search page is put together from: labels whose colour follows the
 * theme, centred messages with a button wired to a store, and a spinner. Colour goes through
 * useTone, which attaches a Tone object to the widget; the Tone filters the widget's events and
 * sets the palette again when the look changes. The message views hand a retry straight to the
 * engine or scan store and keep no state of their own.
 */
#include "Disk_Sorvik/files/SearchStates.h"

#include "Disk_Sorvik/files/ScanStateViews.h"

#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace sorvik::search {
namespace {

// The timer runs between show and hide, so a hidden spinner causes no repaints. Twelve steps of 80
// ms make one turn in 960 ms.
class Spinner : public QWidget
{
public:
    Spinner(bool large, QWidget *parent)
        : QWidget(parent)
        , m_side(large ? 32 : 16)
        , m_turn(new QTimer(this))
    {
        setFixedSize(m_side, m_side);
        m_turn->setInterval(80);
        connect(m_turn, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
    }

protected:
    void showEvent(QShowEvent *) override { m_turn->start(); }
    void hideEvent(QHideEvent *) override { m_turn->stop(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        const qreal outer = m_side / 2.0 - 1;
        const qreal inner = outer * 0.45;
        const QColor ink = Theme::inkSecondary.resolve(this);
        for (int i = 0; i < 12; ++i) {
            QColor spoke = ink;
            // The spoke at m_step is faintest at 0.2 and the one before it is full: at m_step 3,
            // spoke 3 gives 0 and spoke 2 gives 11 of 11. The added 12 keeps the remainder from
            // going negative.
            spoke.setAlphaF(static_cast<float>(0.2 + 0.8 * ((i - m_step + 12) % 12) / 11.0));
            painter.setPen(QPen(spoke, m_side / 10.0, Qt::SolidLine, Qt::RoundCap));
            // Angles start at the top and run clockwise, so spoke 3 points right.
            const qreal angle = i * M_PI / 6;
            painter.drawLine(QPointF(std::sin(angle) * inner, -std::cos(angle) * inner),
                             QPointF(std::sin(angle) * outer, -std::cos(angle) * outer));
        }
    }

private:
    int m_side;
    QTimer *m_turn;
    int m_step = 0;
};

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
        // setPalette sends a PaletteChange that comes back through eventFilter; stopping when both
        // colours already match ends that loop.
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
    // An earlier tone goes first, or two filters with different inks would keep overruling each
    // other. The search stays with direct children, so the tones of labels inside the widget are
    // left in place.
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
    // Found by object name, so the result is null for a widget with no such label inside.
    return message->findChild<QLabel *>(QStringLiteral("message.title"));
}

QLabel *messageText(QWidget *message)
{
    return message->findChild<QLabel *>(QStringLiteral("message.text"));
}

QWidget *engineStoppedView(EngineStore &engine, const QString &message, QWidget *parent)
{
    auto *restart = new QPushButton(QStringLiteral("Restart"));
    restart->setObjectName(QStringLiteral("restartEngine"));
    PointerCursor::apply(restart);
    // With the engine as context the connection ends when the engine is destroyed, so the captured
    // reference is not used after that.
    QObject::connect(restart, &QPushButton::clicked, &engine, [&engine] { engine.retry(); });
    auto *view =
        messageView(QStringLiteral("Disk Sorvik stopped working in the background."), message, { restart }, parent);
    view->setObjectName(QStringLiteral("search.engineStopped"));
    return view;
}

QWidget *scanFailedView(ScanStore &scan, const QString &message, QWidget *parent)
{
    auto *again = new ProminentButton(QStringLiteral("Try Again"));
    again->setObjectName(QStringLiteral("tryScanAgain"));
    QObject::connect(again, &QPushButton::clicked, &scan, [&scan] { scan.scan(); });
    auto *view = messageView(QStringLiteral("The Scan Failed"), message, { again }, parent);
    view->setObjectName(QStringLiteral("search.scanFailed"));
    return view;
}

QWidget *spinner(bool large, QWidget *parent)
{
    // Callers get a plain QWidget and run it by showing and hiding it.
    return new Spinner(large, parent);
}

} // namespace sorvik::search
