/*
 * Flattens an approval request into one fixed run of lines and tells, for each, its words, its
 * accessible role and state, and whether a click on it counts. The entries are built once, in the
 * constructor, and hold just a kind, a section and an index; ticks and texts are read from the
 * panel model at the moment they are asked for. A click goes through activate to the panel model,
 * whose changed signal comes back here and leaves as dataChanged for the view.
 */
#include "Disk_Sorvik/approval/ConfirmListModel.h"

#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "SorvikUI/controls/QtText.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

namespace sorvik {
namespace {

using Kind = ConfirmListModel::Entry::Kind;
using Section = ApprovalChoice::Section;

} // namespace

ConfirmListModel::ConfirmListModel(ConfirmPanelModel &panel, QString home, QObject *parent)
    : QAbstractListModel(parent)
    , m_panel(panel)
    , m_home(std::move(home))
{
    build();
    // The signal also comes when the phase or the armed flag changes, so the lines are refreshed
    // then too; isActionable depends on the phase.
    connect(&m_panel, &ConfirmPanelModel::changed, this, &ConfirmListModel::ticksChanged);
}

void ConfirmListModel::build()
{
    const ApprovalChoice &choice = m_panel.choice();
    const ApprovalRequest &request = choice.request();
    for (const Section section : choice.sections()) {
        // Headers and notes are found by section alone; their index is a filler.
        m_entries.push_back({ Kind::header, section, 0 });
        if (ApprovalChoice::note(section))
            m_entries.push_back({ Kind::note, section, 0 });
        // Tasks live in request.tasks, not in request.rows, so their index counts tasks and the
        // row loop below is skipped.
        if (section == Section::tasks) {
            for (std::size_t i = 0; i < request.tasks.size(); ++i)
                m_entries.push_back({ Kind::task, section, i });
            continue;
        }
        // The stored index is the row's place in request.rows, not its place in the section: a
        // section holding rows 4 and 7 stores 4 and 7. itemRow, toggleRow and the tooltip rely on
        // that.
        for (const auto row : choice.rowIndices(section))
            m_entries.push_back({ Kind::item, section, std::size_t(row) });
    }
    if (!request.stays.empty()) {
        // From here on the section is a filler: this class reads it for headers and notes only.
        m_entries.push_back({ Kind::staysHeading, Section::safe, 0 });
        for (std::size_t i = 0; i < request.stays.size(); ++i)
            m_entries.push_back({ Kind::stays, Section::safe, i });
    }
    // Added for every request, even an empty one, so the list has at least this line. It has no
    // label and takes no clicks.
    m_entries.push_back({ Kind::end, Section::safe, 0 });
}

void ConfirmListModel::ticksChanged()
{
    // One tick can alter several lines, as a header's box sets its whole section and a row's tick
    // bears on its header, so the full range is reported. Twelve entries give rows 0 to 11.
    if (!m_entries.empty())
        Q_EMIT dataChanged(index(0), index(int(m_entries.size()) - 1));
}

int ConfirmListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: lines have no children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ConfirmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry &line = entry(index.row());
    switch (role) {
    case Qt::AccessibleTextRole:
        return accessibleLabel(index.row());
    case Qt::ToolTipRole:
        if (line.kind == Kind::item)
            return QString::fromStdString(m_panel.choice().request().rows[line.index].path);
        if (line.kind == Kind::stays)
            return QString::fromStdString(m_panel.choice().request().stays[line.index].path);
        return {};
    default:
        return {};
    }
}

bool ConfirmListModel::isInteractive() const
{
    return m_panel.phase().kind == ConfirmPanelModel::Phase::Kind::asking;
}

bool ConfirmListModel::isActionable(int row) const
{
    // The range is checked before entry is called, because entry uses at and throws for a row
    // outside the list.
    if (!isInteractive() || row < 0 || row >= rowCount())
        return false;
    const Entry &line = entry(row);
    switch (line.kind) {
    case Kind::header:
    case Kind::task:
        return true;
    case Kind::item:
        return !m_panel.choice().request().rows[line.index].fixed;
    default:
        return false;
    }
}

void ConfirmListModel::activate(int row)
{
    if (!isActionable(row))
        return;
    const Entry &line = entry(row);
    auto &panel = m_panel;
    switch (line.kind) {
    case Kind::header:
        // The box is a temporary built from the section's present state, so a click starts from
        // what is ticked now.
        headerBox(line.section).click();
        break;
    case Kind::item:
        panel.toggleRow(std::int64_t(line.index));
        break;
    case Kind::task:
        panel.toggleTask(panel.choice().request().tasks[line.index].id);
        break;
    default:
        break;
    }
}

CleanReviewCheckbox ConfirmListModel::headerBox(Section section) const
{
    // A reference member does not become const in a const method, which is why this one can hand
    // out a callback that changes ticks. The callback copies the pointer and the section, so it
    // does not need this list model, but the panel must outlive it.
    ConfirmPanelModel *panel = &m_panel;
    return { m_panel.choice().state(section), QStringLiteral("Select all in ") + qtText(ApprovalChoice::title(section)),
             [panel, section](bool on) {
                 panel->setSection(section, on);
             } };
}

QString ConfirmListModel::headerSummary(Section section) const
{
    const ApprovalChoice &choice = m_panel.choice();
    if (section == Section::tasks) {
        const std::size_t count = choice.request().tasks.size();
        return QString::fromStdString(CountText::of(count, "task", "tasks"));
    }
    return QString::fromStdString(Format::items(choice.rowIndices(section).size()) + " · " +
                                  Format::bytes(choice.bytes(section)));
}

ConfirmItemRow ConfirmListModel::itemRow(std::size_t index) const
{
    const ApprovalChoice &choice = m_panel.choice();
    const ApprovalRequest::Row &row = choice.request().rows[index];
    // The sections that explain their rows: a look is suggested, or keeping is advised.
    const bool detailed = row.tier == ApprovalRequest::Tier::review || row.tier == ApprovalRequest::Tier::keep;
    ConfirmItemRow shown { row, choice.isRowTicked(std::int64_t(index)), detailed };
    shown.home = m_home;
    return shown;
}

ConfirmTaskRow ConfirmListModel::taskRow(std::size_t index) const
{
    const auto &task = m_panel.choice().request().tasks[index];
    return { task, m_panel.choice().isTaskTicked(task.id) };
}

ConfirmStaysRow ConfirmListModel::staysRow(std::size_t index) const
{
    return { m_panel.choice().request().stays[index], m_home };
}

QString ConfirmListModel::accessibleLabel(int row) const
{
    // Throws for a row outside the list; data checks the range before it calls this.
    const Entry &line = entry(row);
    switch (line.kind) {
    case Kind::header:
        return headerBox(line.section).label;
    case Kind::note:
        // build adds a note line only where the section has a note, so the empty fallback is not
        // expected to show.
        return qtText(ApprovalChoice::note(line.section).value_or(""));
    case Kind::item:
        return itemRow(line.index).accessibleLabel();
    case Kind::task:
        return taskRow(line.index).accessibleLabel();
    case Kind::staysHeading:
        return QStringLiteral("Stays");
    case Kind::stays:
        return staysRow(line.index).accessibleLabel();
    case Kind::end:
        break;
    }
    return {};
}

QAccessible::Role ConfirmListModel::accessibleRole(int row) const
{
    switch (entry(row).kind) {
    case Kind::header:
    case Kind::item:
    case Kind::task:
        return QAccessible::CheckBox;
    case Kind::staysHeading:
        return QAccessible::Heading;
    case Kind::note:
        return QAccessible::StaticText;
    case Kind::stays:
    case Kind::end:
        break;
    }
    return QAccessible::ListItem;
}

QAccessible::State ConfirmListModel::accessibleState(int row) const
{
    const Entry &line = entry(row);
    switch (line.kind) {
    case Kind::header:
        return headerBox(line.section).accessibleState(isActionable(row));
    case Kind::item:
        // This box exists only to turn the tick into an accessible state, so its label and
        // callback stay empty. The flag passed on is false for a fixed row, and for every row once
        // the panel no longer asks.
        return CleanReviewCheckbox { CleanReviewCheckbox::of(itemRow(line.index).isOn), {}, {} }.accessibleState(
            isActionable(row));
    case Kind::task:
        return CleanReviewCheckbox { CleanReviewCheckbox::of(taskRow(line.index).isOn), {}, {} }.accessibleState(
            isActionable(row));
    default:
        return {};
    }
}

} // namespace sorvik

#include "moc_ConfirmListModel.cpp"
