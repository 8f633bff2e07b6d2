/*
 * Lays out a row of preset buttons and, below it, a block of recent searches drawn as one-line
 * buttons. A click on either hands a stored query to the SearchStore and changes nothing here
 * directly. The store's changed signal leads to refresh, which compares the store's recents with
 * the copy last shown and rebuilds the rows when they differ. The constructor calls refresh itself
 * once the layout is in place.
 */
#include "Disk_Sorvik/files/SearchStart.h"

#include "Disk_Sorvik/files/SearchStates.h"
#include "SorvikKit/files/SearchStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

namespace sorvik {
namespace {

constexpr int kRowHeight = 26;
constexpr int kSymbolFrame = 18;
constexpr int kRecentWidth = 520;

// The space goes in front of a word once there is text before it, so "tax" and "2023" give "tax
// 2023" and an empty list gives an empty string.
std::string joined(const std::vector<std::string> &words)
{
    std::string text;
    for (const auto &word : words)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = search::textLabel(text, TextStyle::body, true, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// One recent search: the clock, then its words in ink and its filters in the secondary ink, or only its
// filters, in ink, when it has no words. The whole row is the button.
class RecentRow : public QPushButton
{
public:
    RecentRow(const SearchQuery &query, QWidget *parent)
        : QPushButton(parent)
        , m_words(QString::fromStdString(joined(query.terms())))
        , m_summary(QString::fromStdString(query.filterSummary()))
    {
        setObjectName(QStringLiteral("search.recent"));
        setFlat(true);
        setFixedHeight(kRowHeight);
        setMaximumWidth(kRecentWidth);
        setFont(Typography::font(TextStyle::body));
        // The words are painted and the button's own text stays empty, so a screen reader has this
        // name to go by.
        setAccessibleName(m_words.isEmpty() ? m_summary : m_words + QLatin1Char(' ') + m_summary);
        PointerCursor::apply(this);
    }

    QString words() const { return m_words; }
    QString summary() const { return m_summary; }

    QSize sizeHint() const override
    {
        // The button has no text of its own to measure, so the width is added up here. Words of 60
        // px, a gap of 8 and filters of 100 give 18 + 8 + 168 + 4 = 198; long rows stop at 520.
        // The gap is two spaces here but one in paintEvent, which leaves a little slack.
        const QFontMetrics metrics(font());
        const int text = metrics.horizontalAdvance(m_words) + metrics.horizontalAdvance(QStringLiteral("  ")) +
            metrics.horizontalAdvance(m_summary);
        return { std::min(kRecentWidth, kSymbolFrame + 8 + text + 4), kRowHeight };
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (hasFocus()) {
            // Drawn by hand, the row would otherwise give a keyboard user no sign of where the focus is.
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
        }
        if (isDown())
            painter.setOpacity(0.6);
        const QColor primary = Theme::ink.resolve(this);
        const QColor secondary = Theme::inkSecondary.resolve(this);
        const QSize symbol(14, 14);
        painter.drawPixmap(QPoint((kSymbolFrame - symbol.width()) / 2, (height() - symbol.height()) / 2),
                           Icons::tinted("clock.arrow.circlepath", symbol, secondary, devicePixelRatioF()));
        QRect text = rect().adjusted(kSymbolFrame + 8, 0, 0, 0);
        const QFontMetrics metrics(font());
        if (!m_words.isEmpty()) {
            const QString words = metrics.elidedText(m_words, Qt::ElideRight, text.width());
            painter.setPen(primary);
            painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, words);
            // The filters start one space after the words. When the words fill the row, this moves
            // the left edge past the right one and the width can turn negative, hence the floor of
            // zero below.
            text.setLeft(text.left() + metrics.horizontalAdvance(words + QLatin1Char(' ')));
        }
        painter.setPen(m_words.isEmpty() ? primary : secondary);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(m_summary, Qt::ElideRight, std::max(0, text.width())));
    }

private:
    QString m_words;
    QString m_summary;
};

} // namespace

const std::vector<SearchStart::Preset> &SearchStart::presets()
{
    using Kind = SearchQuery::Kind;
    using Size = SearchQuery::Size;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The fields named in a query must follow their order of declaration in SearchQuery,
    // and those left out keep their defaults.
    static const std::vector<Preset> list {
        { "Videos over 1 GB", { .kind = Kind::files(FileKind::video), .size = Size::over1GB } },
        { "node_modules folders", { .text = "node_modules", .kind = Kind::folders() } },
        { "Disk images and installers", { .kind = Kind::files(FileKind::diskImages) } },
        { "Not modified in 2 years, over 1 GB",
          { .size = Size::over1GB, .modified = SearchQuery::Modified::notIn2Years } },
    };
    return list;
}

SearchStart::SearchStart(SearchStore &search, QWidget *parent)
    : PageScroll(tr("Search"), parent)
    , m_search(search)
    , m_recentBlock(new QWidget)
    , m_recentRows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("search.start"));
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 8, 20, 8);
    column->setSpacing(18);

    auto *presetBlock = new QVBoxLayout;
    presetBlock->setSpacing(8);
    presetBlock->addWidget(heading(QStringLiteral("Try"), content));
    auto *presetRow = new QHBoxLayout;
    presetRow->setSpacing(8);
    for (const auto &preset : presets()) {
        auto *button = new QPushButton(QString::fromStdString(preset.title), content);
        button->setObjectName(QStringLiteral("search.preset"));
        PointerCursor::apply(button);
        const SearchQuery query = preset.query;
        connect(button, &QPushButton::clicked, this, [this, query] { m_search.setQuery(query); });
        presetRow->addWidget(button);
        m_presetButtons.push_back(button);
    }
    presetRow->addStretch(1);
    presetBlock->addLayout(presetRow);
    column->addLayout(presetBlock);

    auto *recent = new QVBoxLayout(m_recentBlock);
    recent->setContentsMargins(0, 0, 0, 0);
    recent->setSpacing(4);
    recent->addWidget(heading(QStringLiteral("Recent"), m_recentBlock));
    m_recentRows->setSpacing(4);
    recent->addLayout(m_recentRows);
    m_recentBlock->setMaximumWidth(kRecentWidth);
    column->addWidget(m_recentBlock, 0, Qt::AlignLeft);
    column->addStretch(1);
    setWidget(content);

    connect(&m_search, &SearchStore::changed, this, &SearchStart::refresh);
    // The signal reports later changes only, so the recents already in the store are filled in by
    // hand.
    refresh();
}

// Read from the layout rather than from the block's children, because rows that refresh has taken
// out remain children until their deferred deletion.
std::vector<QPushButton *> SearchStart::recentRows() const
{
    std::vector<QPushButton *> rows;
    for (int i = 0; i < m_recentRows->count(); ++i) {
        if (auto *row = qobject_cast<QPushButton *>(m_recentRows->itemAt(i)->widget()))
            rows.push_back(row);
    }
    return rows;
}

void SearchStart::refresh()
{
    m_recentBlock->setVisible(!m_search.recents().empty());
    // Leaving equal lists alone keeps the existing rows, with their focus and pressed state, when
    // the store changes in some other way.
    if (m_search.recents() == m_shownRecents && m_recentRows->count() == int(m_shownRecents.size()))
        return;
    m_shownRecents = m_search.recents();
    // takeAt returns null once the layout is empty, which ends the loop. A row taken out is still
    // a child of the block, so it has to be hidden or it would stay on screen until its deletion.
    while (QLayoutItem *item = m_recentRows->takeAt(0)) {
        // Later: the click that led here may still be on its way out of the row.
        item->widget()->hide();
        item->widget()->deleteLater();
        delete item;
    }
    for (const auto &query : m_shownRecents) {
        auto *row = new RecentRow(query, m_recentBlock);
        // Captures the query by value: a reference into m_shownRecents would dangle after the next
        // rebuild.
        connect(row, &QPushButton::clicked, this, [this, query] { m_search.setQuery(query); });
        m_recentRows->addWidget(row, 0, Qt::AlignLeft);
    }
}

} // namespace sorvik

#include "moc_SearchStart.cpp"
