/*
 * Flattens a clean review, which nests sections, groups and findings, into one list of rows and
 * turns clicks on those rows into changes of the review. rebuild() writes m_lines, where each
 * entry holds only a kind and indexes into the review's sections, and line() follows those indexes
 * to produce the text, icon and tick state when a row is asked for. The indexes hold only for the
 * current m_review and m_expanded, so a change to either has to be followed by rebuild(),
 * announced to the views as a reset, an insertion or a removal. Ticking leaves the rows as they
 * are and needs no rebuild.
 */
#include "Disk_Sorvik/review/CleanReviewModel.h"

#include "Disk_Sorvik/app/InstalledApps.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/ToolIcon.h"
#include "SorvikUI/files/FileIcons.h"
#include "SorvikUI/icons/Icons.h"
#include "shared/text/Format.h"
#include "shared/text/PathText.h"

namespace sorvik {
namespace {

QString countAndSize(std::uint64_t count, std::uint64_t bytes)
{
    return qtText(Format::items(count) + " · " + Format::bytes(bytes));
}

} // namespace

CleanReviewModel::CleanReviewModel(std::string home, QObject *parent)
    : TickListModel(parent)
    , m_home(std::move(home))
{ }

// The review, the open groups and the rows are all replaced inside one model reset, so a view
// can't read old indexes against the new sections. ticksChanged goes out after the reset has
// ended, when listeners can read the new counts.
void CleanReviewModel::setReview(CleanReview review)
{
    beginResetModel();
    m_review = std::move(review);
    m_expanded.clear();
    rebuild();
    endResetModel();
    emit ticksChanged();
}

// Two cases drop the group row: a section whose only group has several findings lists them
// directly, and a group of one finding is shown as that finding. For example, a section with
// groups of one and four findings gives a header, an item and a closed group, three rows in all,
// and seven once the group is open.
void CleanReviewModel::rebuild()
{
    m_lines.clear();
    const auto &sections = m_review.sections();
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto &section = sections[s];
        m_lines.push_back({ TickRow::Kind::header, s });
        if (section.hasOneGroup() && section.groups.front().findings.size() > 1) {
            for (std::size_t f = 0; f < section.groups.front().findings.size(); ++f)
                m_lines.push_back({ TickRow::Kind::item, s, 0, f, Style::flattened });
            continue;
        }
        for (std::size_t g = 0; g < section.groups.size(); ++g) {
            const auto &group = section.groups[g];
            if (group.findings.size() == 1) {
                m_lines.push_back({ TickRow::Kind::item, s, g, 0, Style::single });
                continue;
            }
            m_lines.push_back({ TickRow::Kind::group, s, g });
            if (isExpanded(group.id))
                for (std::size_t f = 0; f < group.findings.size(); ++f)
                    m_lines.push_back({ TickRow::Kind::item, s, g, f, Style::child });
        }
    }
}

int CleanReviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

// Each row is compared by the id of what it stands for. A finding in a closed group gives -1, and
// so does the id of a group that has no row of its own because its findings stand in its place.
int CleanReviewModel::rowOf(const std::string &id) const
{
    const auto &sections = m_review.sections();
    for (std::size_t row = 0; row < m_lines.size(); ++row) {
        const Line &at = m_lines[row];
        const auto &section = sections[at.section];
        const std::string &own = at.kind == TickRow::Kind::header ? section.id
            : at.kind == TickRow::Kind::group                     ? section.groups[at.group].id
                                                                  : section.groups[at.group].findings[at.finding].id();
        if (own == id)
            return int(row);
    }
    return -1;
}

// A row outside the list throws from at(), and a negative one does too, as the cast turns it into
// a huge index. Only finding rows get a menuPath, which is how callers tell them from headers and
// groups.
TickRow CleanReviewModel::line(int row) const
{
    const Line &at = m_lines.at(std::size_t(row));
    const auto &section = m_review.sections()[at.section];
    TickRow shown;
    shown.kind = at.kind;
    if (at.kind == TickRow::Kind::header) {
        shown.state = m_review.state(section);
        shown.title = qtText(section.title);
        shown.size = countAndSize(section.count, section.allocatedBytes);
        shown.boxLabel = QObject::tr("Select all in %1").arg(shown.title);
        shown.accessibleLabel = shown.title + QStringLiteral(", ") + shown.size;
        return shown;
    }
    const auto &group = section.groups[at.group];
    if (at.kind == TickRow::Kind::group) {
        shown.state = m_review.state(group);
        shown.title = qtText(group.title);
        shown.expanded = isExpanded(group.id);
        if (group.tool)
            shown.icon = ToolIcon::image(qtText(*group.tool)).icon;
        shown.size = countAndSize(group.findings.size(), group.allocatedBytes);
        shown.boxLabel = QObject::tr("Select all in %1").arg(shown.title);
        shown.accessibleLabel = shown.title + QStringLiteral(", ") + shown.size;
        return shown;
    }
    return findingLine(group.findings[at.finding], at.style);
}

TickRow CleanReviewModel::findingLine(const Finding &finding, Style style) const
{
    TickRow shown;
    shown.kind = TickRow::Kind::item;
    shown.state = m_review.isTicked(finding.id()) ? CleanReview::State::on : CleanReview::State::off;
    const QString path = qtText(PathText::tilde(finding.path.display, m_home));
    const QString last = qtText(PathText::shownName(finding.path.display));
    // The app lookup goes by the last part of the path. It is skipped for a finding alone in its
    // group that names a tool, because the tool's icon and the finding's own title are used there.
    std::optional<InstalledApps::App> app;
    if (style != Style::single || !finding.tool)
        app = InstalledApps::cached(last);
    const QString name = app ? app->name : style == Style::single ? qtText(finding.title) : last;
    // The icon is picked in order: the tool, then the app, then a file icon for flattened rows
    // only. A child row without an app therefore keeps an empty icon, its group row above carrying
    // the tool's if there is one.
    shown.indent = style == Style::child ? 38 : 0;
    if (style == Style::single && finding.tool)
        shown.icon = ToolIcon::image(qtText(*finding.tool)).icon;
    else if (app)
        shown.icon = Icons::fromIconName(app->iconName);
    else if (style == Style::flattened)
        shown.icon = fileIcon(qtText(finding.path.display), finding.kind != Finding::Kind::folder);
    // With a name of its own the row shows the name above the path; otherwise the path is the only
    // line. A flattened finding that matches no app has its path as title and an empty detail,
    // while a matching one has the app's name as title and the path as detail.
    const bool twoLines = style == Style::single || app;
    shown.title = twoLines ? name : path;
    shown.detail = twoLines ? path : QString();
    const bool excluded = m_review.wasExcluded(finding.id());
    shown.tag = excluded ? QObject::tr("Excluded") : QString();
    shown.size = qtText(Format::bytes(finding.allocatedBytes));
    shown.boxLabel = QObject::tr("Select %1").arg(name);
    shown.accessibleLabel = name + QStringLiteral(", ") + path + QStringLiteral(", ") + shown.size +
        (excluded ? QStringLiteral(", excluded") : QString()) +
        (shown.state == CleanReview::State::on ? QStringLiteral(", ticked") : QStringLiteral(", not ticked"));
    shown.toolTip = qtText(PathText::shown(finding.path.display));
    shown.menuPath = qtText(finding.path.display);
    if (!finding.explanation.empty())
        shown.toolTip += QLatin1Char('\n') + qtText(finding.explanation);
    return shown;
}

void CleanReviewModel::press(int row, TickRow::Part part)
{
    // The line is copied, not referenced, because rebuild() empties m_lines while this method is
    // still running.
    const Line at = m_lines.at(std::size_t(row));
    const auto &section = m_review.sections()[at.section];
    if (at.kind == TickRow::Kind::header) {
        m_review.setSection(section, m_review.state(section) != CleanReview::State::on);
    } else if (at.kind == TickRow::Kind::group) {
        const auto &group = section.groups[at.group];
        if (part == TickRow::Part::chevron) {
            // Rows come and go under the group, so the list keeps its place.
            const int count = int(group.findings.size());
            // The erase both tests whether the group was open and closes it. Views must hear of
            // the change before the rows move, so begin comes before rebuild() and end after it. A
            // group at row 4 with three findings adds or removes rows 5 to 7.
            if (m_expanded.erase(group.id)) {
                beginRemoveRows({}, row + 1, row + count);
                rebuild();
                endRemoveRows();
            } else {
                beginInsertRows({}, row + 1, row + count);
                m_expanded.insert(group.id);
                rebuild();
                endInsertRows();
            }
            // Opening or closing changes no tick, so this path returns without emitting
            // ticksChanged.
            linesChanged();
            return;
        }
        m_review.setGroup(group, m_review.state(group) != CleanReview::State::on);
    } else {
        m_review.toggle(section.groups[at.group].findings[at.finding].id());
    }
    linesChanged();
    emit ticksChanged();
}

} // namespace sorvik

#include "moc_CleanReviewModel.cpp"
