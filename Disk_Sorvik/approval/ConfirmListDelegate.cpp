/*
 * Measures and paints each line of the list by the kind of its entry in the model. height(),
 * boxRect() and paint() switch over the same kinds and have to agree: sizeHint() hands the view
 * the height that paint() then fills. Texts, ticks and rows are read from the model at each call;
 * the delegate itself keeps only the tool images it has looked up.
 */
#include "Disk_Sorvik/approval/ConfirmListDelegate.h"

#include "Disk_Sorvik/approval/ConfirmListModel.h"
#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/review/ConfirmRowStyle.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/theme/Theme.h"

#include <QAbstractItemView>
#include <QPainter>

namespace sorvik {
namespace {

using Kind = ConfirmListModel::Entry::Kind;
using Style = ConfirmRowStyle;

// A header's margins: 3 around its line, and 12 more above and 4 more below.
constexpr int kHeaderAbove = 15;
constexpr int kHeaderBelow = 7;
constexpr int kHeaderSpacing = 10;
// The least gap between title and summary; the title gives way to keep it.
constexpr int kHeaderMinSpace = 8;
constexpr int kNoteBelow = 4;
constexpr int kStaysAbove = 12;
constexpr int kStaysBelow = 4;
constexpr int kListBottom = 12;

// The viewport leaves out the frame and scroll bars, so text is wrapped to the width that is
// really drawn on. Without a widget the width is 0.
int viewWidth(const QWidget *widget)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget))
        return view->viewport()->width();
    return widget ? widget->width() : 0;
}

} // namespace

ConfirmListDelegate::ConfirmListDelegate(const ConfirmListModel &list, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_list(list)
{ }

// Adds the icon to the model's row. Only painting goes through here: height() and boxRect() take
// the model's row directly, since neither depends on the icon.
ConfirmItemRow ConfirmListDelegate::item(std::size_t index) const
{
    ConfirmItemRow row = m_list.itemRow(index);
    if (row.row.tool) {
        const QString tool = QString::fromStdString(*row.row.tool);
        auto found = m_tools.constFind(tool);
        // A tool without an image is stored as well, so its lookup is not repeated at each paint.
        if (found == m_tools.constEnd())
            found = m_tools.insert(tool, ToolIcon::image(tool));
        row.icon = found->icon;
        row.iconSize = found->box;
    }
    // A tool without an image of its own shows what is deleted instead.
    if (row.icon.isNull()) {
        row.icon = fileIcon(QString::fromStdString(row.row.path), m_list.panel().rowIsFile(index));
        // Replaces the size of the tool's image, which may have been set above.
        row.iconSize = QSize(ConfirmItemRow::kFileIconSide, ConfirmItemRow::kFileIconSide);
    }
    return row;
}

// The tallest of box, title and summary sets the line; each is then centred in it.
int ConfirmListDelegate::headerLine(const QWidget *widget) const
{
    return std::max({ CleanReviewCheckbox::size(widget).height(), Style::lineHeight(TextStyle::headline),
                      Style::lineHeight(TextStyle::body) });
}

int ConfirmListDelegate::height(int row, int width, const QWidget *widget) const
{
    const auto &line = m_list.entry(row);
    switch (line.kind) {
    case Kind::header:
        return kHeaderAbove + headerLine(widget) + kHeaderBelow;
    case Kind::note:
        // Must use the same text and width as the note in paint(), or the wrapped lines no longer
        // fit the row.
        return Style::wrappedHeight(TextStyle::callout, m_list.accessibleLabel(row), width - 2 * Style::kSide) +
            kNoteBelow;
    case Kind::item:
        return m_list.itemRow(line.index).height(width, widget);
    case Kind::task:
        return m_list.taskRow(line.index).height(width, widget);
    case Kind::staysHeading:
        return kStaysAbove + Style::lineHeight(TextStyle::headline) + kStaysBelow;
    case Kind::stays:
        return m_list.staysRow(line.index).height();
    case Kind::end:
        break;
    }
    // The end entry draws nothing; it is the empty space under the last line.
    return kListBottom;
}

QRect ConfirmListDelegate::boxRect(int row, const QRect &rect, const QWidget *widget) const
{
    const auto &line = m_list.entry(row);
    switch (line.kind) {
    case Kind::header: {
        const QSize box = CleanReviewCheckbox::size(widget);
        return QRect(
            QPoint(rect.left() + Style::kSide, rect.top() + kHeaderAbove + (headerLine(widget) - box.height()) / 2),
            box);
    }
    case Kind::item:
        return m_list.itemRow(line.index).boxRect(rect, widget);
    case Kind::task:
        return m_list.taskRow(line.index).boxRect(rect, widget);
    default:
        return {};
    }
}

QSize ConfirmListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = viewWidth(option.widget);
    // The height holds for this width only, as the wrapped texts take more lines in a narrower
    // view.
    return { width, height(index.row(), width, option.widget) };
}

void ConfirmListDelegate::paintHeader(QPainter &painter, int row, const QRect &rect, const QWidget *widget) const
{
    const auto section = m_list.entry(row).section;
    const QRect box = boxRect(row, rect, widget);
    m_list.headerBox(section).paint(painter, box, widget, m_list.isInteractive());

    const int top = rect.top() + kHeaderAbove;
    const int line = headerLine(widget);
    const QString summary = m_list.headerSummary(section);
    // A pixel to spare, so rounding never cuts the summary it was measured for.
    const int summaryWidth = QFontMetrics(Style::font(TextStyle::body)).horizontalAdvance(summary) + 1;
    const int right = rect.right() + 1 - Style::kSide;
    const int titleLeft = box.right() + 1 + kHeaderSpacing;
    // The summary keeps its full width and the title gets the rest: with right at 380, a summary
    // of 80 and titleLeft at 46, that is 380 - 80 - 8 - 46 = 246. It never falls below 1.
    const int titleWidth = std::max(1, right - summaryWidth - kHeaderMinSpace - titleLeft);
    const std::string_view titleText = ApprovalChoice::title(section);
    // A string_view need not end in a null character, so the length is passed along.
    const QString title = QString::fromUtf8(titleText.data(), qsizetype(titleText.size()));
    // Title and summary have different fonts, so each is centred by its own height in the line
    // that also centres the box.
    Style::drawLine(painter, QRect(titleLeft, top + (line - Style::lineHeight(TextStyle::headline)) / 2, titleWidth, 0),
                    TextStyle::headline, Style::primary(widget), title);
    Style::drawLine(painter,
                    QRect(right - summaryWidth, top + (line - Style::lineHeight(TextStyle::body)) / 2, summaryWidth, 0),
                    TextStyle::body, Style::secondary(widget), summary, Qt::ElideLeft, Qt::AlignRight);
}

void ConfirmListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int row = index.row();
    const auto &line = m_list.entry(row);
    const QRect rect = option.rect;
    const QWidget *widget = option.widget;
    // The view uses one painter for many rows; without save and restore the pen, brush and render
    // hint set here would carry over to the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (line.kind) {
    case Kind::header:
        paintHeader(*painter, row, rect, widget);
        break;
    case Kind::note:
        Style::drawWrapped(*painter, QRect(rect.left() + Style::kSide, rect.top(), rect.width() - 2 * Style::kSide, 0),
                           TextStyle::callout, Style::secondary(widget), m_list.accessibleLabel(row));
        break;
    case Kind::item:
        // item() rather than the model's itemRow(), to have the icon.
        item(line.index).paint(*painter, rect, widget, m_list.isInteractive());
        break;
    case Kind::task:
        m_list.taskRow(line.index).paint(*painter, rect, widget, m_list.isInteractive());
        break;
    case Kind::staysHeading:
        Style::drawLine(*painter, QRect(rect.left() + Style::kSide, rect.top() + kStaysAbove, rect.width(), 0),
                        TextStyle::headline, Style::primary(widget), m_list.accessibleLabel(row));
        break;
    case Kind::stays:
        m_list.staysRow(line.index).paint(*painter, rect, widget);
        break;
    case Kind::end:
        break;
    }
    // Keyboard users see which line Space acts on.
    if ((option.state & QStyle::State_HasFocus) && m_list.isActionable(row)) {
        // Drawn last, so it lies over the row. The 1.5 wide pen is centred on the outline,
        // reaching 0.75 to each side, so the 1.5 inset keeps it within the row's top and bottom.
        // At the sides the frame stands 6 outside the content's margin.
        painter->setPen(QPen(Theme::accent.resolve(widget), 1.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(rect).adjusted(Style::kSide - 6, 1.5, -(Style::kSide - 6), -1.5), 5, 5);
    }
    painter->restore();
}

} // namespace sorvik

#include "moc_ConfirmListDelegate.cpp"
