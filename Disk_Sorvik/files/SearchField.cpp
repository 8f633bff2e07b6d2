/*
 * Edits the text of the store's query. Typing and the clear button both hand the store a changed
 * query, and its changed signal brings refresh(), which writes the text back into the line edit.
 * The spinner follows the store's searching state through a delay timer. The frame paints the
 * background, border and magnifier itself, so it watches the line edit's focus to know when to
 * repaint.
 */
#include "Disk_Sorvik/files/SearchField.h"

#include "Disk_Sorvik/files/SearchStates.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

namespace sorvik {
namespace {

constexpr int kHeight = 38;
constexpr int kFieldPadding = 12;
constexpr int kSymbol = 15;
constexpr qreal kRadius = 10;

QFont fieldFont()
{
    QFont font = Typography::font(TextStyle::body);
    font.setPixelSize(15);
    return font;
}

} // namespace

SearchField::SearchField(SearchStore &search, QWidget *parent)
    : QFrame(parent)
    , m_search(search)
    , m_edit(new QLineEdit(this))
    , m_spinner(search::spinner(false, this))
    , m_clear(new QToolButton(this))
    , m_spinnerDelay(new QTimer(this))
{
    setObjectName(QStringLiteral("search.fieldFrame"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The left margin is 12 + 15 + 8 = 35 pixels: room for the magnifier, which paintEvent() draws
    // and which is no widget in this row.
    row->setContentsMargins(kFieldPadding + kSymbol + 8, 0, kFieldPadding, 0);
    row->setSpacing(8);

    m_edit->setObjectName(QStringLiteral("search.field"));
    m_edit->setAccessibleName(QStringLiteral("Search files and folders"));
    m_edit->setPlaceholderText(QStringLiteral("Search files and folders"));
    m_edit->setFrame(false);
    m_edit->setFont(fieldFont());
    // The system's focus ring is off because the frame draws its own focus border.
    m_edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette clearBase = m_edit->palette();
    // A transparent base lets the rounded background painted by the frame show through the line
    // edit.
    clearBase.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clearBase);
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1);

    m_spinner->setObjectName(QStringLiteral("search.spinner"));
    m_spinner->hide();
    row->addWidget(m_spinner);

    m_clear->setObjectName(QStringLiteral("search.clear"));
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    m_clear->setToolTip(QStringLiteral("Clear"));
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(14, 14));
    // Without a focus policy, a click on the button does not take the keyboard focus away from the
    // text.
    m_clear->setFocusPolicy(Qt::NoFocus);
    PointerCursor::apply(m_clear);
    row->addWidget(m_clear);

    m_spinnerDelay->setSingleShot(true);
    m_spinnerDelay->setInterval(kSpinnerDelayMs);
    // The store is asked again when the delay ends, so the spinner shows only if a search is still
    // out.
    connect(m_spinnerDelay, &QTimer::timeout, this, [this] { m_spinner->setVisible(m_search.isSearching()); });
    // textEdited is sent for the user's edits but not for setText(), so the text written by
    // refresh() does not come back as another query.
    connect(m_edit, &QLineEdit::textEdited, this, &SearchField::edited);
    connect(m_clear, &QToolButton::clicked, this, &SearchField::clear);
    connect(&m_search, &SearchStore::changed, this, &SearchField::refresh);
    refresh();
}

bool SearchField::showsSpinner() const
{
    // isHidden() tells what this field decided; isVisible() would also be false whenever a parent
    // is not on screen.
    return !m_spinner->isHidden();
}

void SearchField::focusField()
{
    m_edit->setFocus(Qt::OtherFocusReason);
}

void SearchField::refresh()
{
    const QString text = QString::fromStdString(m_search.query().text);
    // setText() moves the cursor to the end and drops the undo history, so a text that already
    // matches is left alone. Otherwise typing in the middle of a word would throw the cursor to
    // its end.
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_clear->setVisible(!text.isEmpty());
    m_clear->setIcon(
        Icons::tintedIcon("xmark.circle.fill", Theme::inkSecondary.resolve(lookOf(this), 0.6), QSize(14, 14)));
    // The store reports other changes too. Acting only when the state flips keeps each of them
    // from restarting the delay, which could put the spinner off again and again.
    if (m_search.isSearching() != m_searching)
        searchingChanged();
}

void SearchField::searchingChanged()
{
    m_searching = m_search.isSearching();
    if (m_searching) {
        m_spinnerDelay->start();
        return;
    }
    // Stopping the timer matters for a quick search: one that ends after 200 ms never reaches the
    // 300 ms delay, so nothing flashes up.
    m_spinnerDelay->stop();
    m_spinner->hide();
}

void SearchField::edited(const QString &text)
{
    // Starting from the store's current query keeps the other filters as they are.
    SearchQuery query = m_search.query();
    query.text = text.toStdString();
    m_search.setQuery(std::move(query));
}

void SearchField::clear()
{
    SearchQuery query = m_search.query();
    query.text.clear();
    m_search.setQuery(std::move(query));
    focusField();
}

bool SearchField::eventFilter(QObject *watched, QEvent *event)
{
    // A focus change in the child does not repaint this frame by itself. The event is only
    // observed and still reaches the line edit.
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QFrame::eventFilter(watched, event);
}

void SearchField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = m_edit->hasFocus();
    const qreal line = focused ? 2.5 : 1.0;
    // A pen draws half its width to each side of the path, so the shape is drawn in by that half.
    // The focused line of 2.5 moves it in by 1.25, which keeps the border from being cut off at
    // the widget's edge.
    const QRectF shape = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    painter.fillPath(path, palette().color(QPalette::Base));
    painter.setPen(QPen(focused ? Theme::accent.resolve(lookOf(this), 0.6) : Theme::canvasLine.resolve(this), line));
    painter.drawPath(path);

    const QSize symbol(kSymbol, kSymbol);
    const QPixmap magnifier =
        Icons::tinted("magnifyingglass", symbol, Theme::inkSecondary.resolve(this), devicePixelRatioF());
    painter.drawPixmap(QPoint(kFieldPadding, (height() - kSymbol) / 2), magnifier);
}

} // namespace sorvik

#include "moc_SearchField.cpp"
