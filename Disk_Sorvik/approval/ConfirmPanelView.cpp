/*
 * Lays out the approval panel from top to bottom: title, who asks and for what, the list of lines,
 * and a footer whose contents depend on the phase. The footer's widgets are all created up front,
 * and refresh shows, hides and enables them from the panel model each time it signals a change.
 * Button clicks go straight to the panel model, so this view keeps no state of the conversation.
 * The list is either as tall as its lines or has a height set from outside, and the height methods
 * let the owner work out which fits.
 */
#include "Disk_Sorvik/approval/ConfirmPanelView.h"

#include "Disk_Sorvik/approval/ConfirmListModel.h"
#include "Disk_Sorvik/approval/ConfirmListView.h"
#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/approval/RequesterIcon.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace sorvik {
namespace {

using Phase = ConfirmPanelModel::Phase;

constexpr int kMargin = 20;
constexpr int kBorder = 1;
constexpr int kAppIconSide = 26;
constexpr int kFooterHeight = 28;
constexpr int kSpinnerSide = 16;

QFont semibold(TextStyle style)
{
    QFont font = Typography::font(style);
    font.setWeight(QFont::DemiBold);
    return font;
}

QLabel *label(const QString &text, const QFont &font, QWidget *parent)
{
    auto *shown = new QLabel(text, parent);
    // Left to itself, QLabel guesses whether a text is rich text; a requester's name holding tags
    // must appear as written.
    shown->setTextFormat(Qt::PlainText);
    shown->setFont(font);
    return shown;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // WindowText is the palette role QLabel draws its text with.
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

} // namespace

// The order of the steps matters: requesterLine creates m_sentence, which names the list for
// assistive technologies, and setListHeight needs m_list. applyColors and refresh come last
// because they use the labels, buttons and dividers made before them.
ConfirmPanelView::ConfirmPanelView(ConfirmPanelModel &model, std::optional<int> listHeight, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_listModel(new ConfirmListModel(model, QDir::homePath(), this))
    , m_listHeight(listHeight)
{
    setObjectName(QStringLiteral("confirm.panel"));
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    // Inside a border that sets the panel off from the window behind it.
    column->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    column->setSpacing(0);
    column->addWidget(titleLine());
    column->addWidget(requesterLine());
    column->addWidget(divider());
    m_list = new ConfirmListView(*m_listModel, this);
    m_list->setAccessibleName(m_sentence->text());
    column->addWidget(m_list);
    column->addWidget(divider());
    column->addWidget(footer());
    column->addStretch(1);

    connect(&m_model, &ConfirmPanelModel::changed, this, &ConfirmPanelView::refresh);
    setListHeight(listHeight);
    applyColors();
    refresh();
}

QWidget *ConfirmPanelView::titleLine()
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(kMargin, 14, kMargin, 4);
    row->setSpacing(8);
    auto *icon = new QLabel(line);
    // The ratio gives a sharp icon on dense screens: at 2.0 the 26-pixel icon is rendered 52
    // pixels wide.
    icon->setPixmap(QIcon(QStringLiteral(":/sorvik/app/com.qetra.DiskSorvik.svg"))
                        .pixmap(QSize(kAppIconSide, kAppIconSide), devicePixelRatioF()));
    icon->setFixedSize(kAppIconSide, kAppIconSide);
    m_title = label(QStringLiteral("Disk Sorvik"), semibold(TextStyle::title3), line);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

QWidget *ConfirmPanelView::requesterLine()
{
    const ApprovalChoice &choice = m_model.choice();
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(kMargin, 10, kMargin, 16);
    row->setSpacing(12);
    row->addWidget(new RequesterIcon(m_model.requester(), line), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The sentence and subtitle are read once, here; refresh leaves them alone, so they do not
    // follow later ticks.
    m_sentence = label(qtText(choice.sentence(m_model.requester().name)), semibold(TextStyle::title2), line);
    m_sentence->setObjectName(QStringLiteral("confirm.sentence"));
    m_sentence->setWordWrap(true);
    texts->addWidget(m_sentence);
    const auto subtitle = choice.subtitle();
    m_subtitle = label(subtitle ? qtText(*subtitle) : QString(), Typography::font(TextStyle::callout), line);
    m_subtitle->setObjectName(QStringLiteral("confirm.subtitle"));
    m_subtitle->setWordWrap(true);
    // A hidden label takes no room in the layout, so a request without a subtitle leaves no gap.
    m_subtitle->setVisible(subtitle.has_value());
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    return line;
}

QWidget *ConfirmPanelView::footer()
{
    auto *line = new QWidget(this);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->setSpacing(12);
    // 28 + 2 * 20 gives 68 pixels at least, so the footer does not shrink when the buttons are
    // hidden.
    line->setMinimumHeight(kFooterHeight + 2 * kMargin);

    m_hint =
        label(QStringLiteral("You can untick anything that should stay."), Typography::font(TextStyle::callout), line);
    m_hint->setObjectName(QStringLiteral("confirm.hint"));
    m_spinner = new Spinner(kSpinnerSide, line);
    m_working = label(QString(), Typography::font(TextStyle::body), line);
    m_working->setObjectName(QStringLiteral("confirm.working"));
    m_message = label(QString(), Typography::font(TextStyle::body), line);
    m_message->setObjectName(QStringLiteral("confirm.message"));
    m_message->setWordWrap(true);

    m_close = new BorderedButton(QStringLiteral("Close"), line);
    m_close->setObjectName(QStringLiteral("confirm.close"));
    m_decline = new BorderedButton(QStringLiteral("Don't Delete"), line);
    m_decline->setObjectName(QStringLiteral("confirm.decline"));
    // Qt does not fire the shortcut of a hidden or disabled button, so Escape declines only while
    // the panel asks and is armed.
    m_decline->setShortcut(QKeySequence(Qt::Key_Escape));
    m_delete = new ProminentButton(QString(), line);
    m_delete->setObjectName(QStringLiteral("confirm.delete"));
    // The cast gives the braced list a single element type, which the loop needs.
    for (QPushButton *button : { m_close, m_decline, static_cast<QPushButton *>(m_delete) }) {
        // Return never answers: only a click (or Space on a focused button) does.
        button->setAutoDefault(false);
        button->setMinimumHeight(kFooterHeight);
        PointerCursor::apply(button);
    }
    // The slots check phase and arming themselves; the enabled and visible states set in refresh
    // are not the only guard.
    connect(m_close, &QPushButton::clicked, &m_model, &ConfirmPanelModel::dismiss);
    connect(m_decline, &QPushButton::clicked, &m_model, &ConfirmPanelModel::decline);
    connect(m_delete, &QPushButton::clicked, &m_model, &ConfirmPanelModel::deleteTicked);

    row->addWidget(m_hint, 0, Qt::AlignVCenter);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_working, 0, Qt::AlignVCenter);
    // The final sentence takes the whole line; otherwise the space goes between the texts and the buttons.
    row->addWidget(m_message, 1, Qt::AlignVCenter);
    row->addStretch(0);
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    row->addWidget(m_decline, 0, Qt::AlignVCenter);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    return line;
}

QWidget *ConfirmPanelView::divider()
{
    auto *line = new QWidget(this);
    line->setFixedHeight(1);
    // The line is nothing but its filled background; applyColors gives it the colour through the
    // Window role.
    line->setAutoFillBackground(true);
    m_dividers.push_back(line);
    return line;
}

void ConfirmPanelView::setListHeight(std::optional<int> height)
{
    m_listHeight = height;
    // The policy must be set before the height, because naturalListHeight reads it to decide
    // whether a scroll bar takes some of the width. No height means the list shows all its lines
    // and needs no bar.
    m_list->setVerticalScrollBarPolicy(height ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_list->setFixedHeight(height ? *height : naturalListHeight());
}

int ConfirmPanelView::naturalListHeight() const
{
    const bool scrolls = m_list->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    // Lines wrap to the width really left to them. For a panel 500 wide with a 14-pixel scroll bar
    // that is 500 - 2 - 14 = 484.
    return m_list->naturalHeight(kWidth - 2 * kBorder -
                                 (scrolls ? m_list->verticalScrollBar()->sizeHint().width() : 0));
}

int ConfirmPanelView::contentHeight() const
{
    // Word-wrapped labels make the height depend on the width, so the layout is asked for its
    // height at the panel's fixed width.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : layout()->totalSizeHint().height();
}

int ConfirmPanelView::frameHeight() const
{
    // setListHeight fixes the list's height, so its minimum is its actual height. A content height
    // of 600 with a list of 400 leaves 200 for everything else.
    return contentHeight() - m_list->minimumHeight();
}

void ConfirmPanelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas.resolve(this));
    painter.setPen(Theme::inkSecondary.resolve(lookOf(this), 0.45));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // adjustment the right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ConfirmPanelView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours are resolved into fixed palettes, so they must be worked out again when the look
    // changes. Only child palettes are set there, not this widget's own.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void ConfirmPanelView::applyColors()
{
    const QColor primary = Theme::ink.resolve(this);
    const QColor secondary = Theme::inkSecondary.resolve(this);
    for (QLabel *shown : { m_title, m_sentence, m_message })
        setTextColor(shown, primary);
    for (QLabel *shown : { m_subtitle, m_hint, m_working })
        setTextColor(shown, secondary);
    for (QWidget *line : m_dividers) {
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, Theme::canvasLine.resolve(this));
        line->setPalette(palette);
    }
}

// Everything is derived afresh from the model, so it can run after any change and in any phase.
void ConfirmPanelView::refresh()
{
    const ApprovalChoice &choice = m_model.choice();
    const Phase &phase = m_model.phase();
    const bool asking = phase.kind == Phase::Kind::asking;
    const bool deleting = phase.kind == Phase::Kind::deleting;
    m_hint->setVisible(asking && choice.canUntick());
    m_decline->setVisible(asking);
    m_delete->setVisible(asking);
    // While the panel asks, the buttons are visible from the start but stay disabled until the
    // model is armed.
    m_decline->setEnabled(m_model.isArmed());
    m_delete->setText(qtText(choice.primaryTitle()));
    m_delete->setEnabled(m_model.isArmed() && choice.hasSelection());
    // The title may change length with the ticks, so the layout has to ask for the button's size
    // again.
    m_delete->updateGeometry();

    m_spinner->setVisible(deleting);
    m_working->setVisible(deleting);
    // A request without rows has only tasks to run, so nothing is said about deleting.
    m_working->setText(choice.request().rows.empty() ? QStringLiteral("Running…") : QStringLiteral("Deleting…"));
    m_close->setVisible(deleting && m_model.isOverdue());

    m_message->setVisible(phase.kind == Phase::Kind::finished);
    // The message is empty until finish sets it, and the label stays hidden until then.
    m_message->setText(qtText(phase.message));
    m_list->viewport()->update();
}

} // namespace sorvik

#include "moc_ConfirmPanelView.cpp"
