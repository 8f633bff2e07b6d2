/*
 * Builds and paints the tile of one maintenance task and keeps it in step with the store. The
 * constructor lays out the parts once and picks the control from the task's admin flag. refresh()
 * then rewrites texts, states and visibility from a newer copy of the task and from the store,
 * without creating or deleting widgets. User input goes the other way, straight to the store: a
 * toggled box sets the selection, a clicked button asks for the administrator run. The pointer's
 * coming and going is only signalled, for the owner to act on.
 */
#include "Disk_Sorvik/maintenance/ToolTile.h"

#include "Disk_Sorvik/maintenance/AdminCommandButton.h"
#include "Disk_Sorvik/maintenance/ToolChip.h"
#include "Disk_Sorvik/maintenance/ToolNames.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <map>

namespace sorvik {
namespace {

constexpr int kArtSide = 30;

// Paints the icon that ToolTile::art() finds, or a tinted wrench when that icon is null. The
// choice is made once, at construction.
class ToolArt : public QWidget
{
public:
    explicit ToolArt(const std::string &id, QWidget *parent)
        : QWidget(parent)
        , m_icon(ToolTile::art(id))
        , m_fallback(m_icon.isNull())
    {
        setFixedSize(kArtSide, kArtSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_fallback) {
            m_icon.paint(&painter, rect());
            return;
        }
        const QSize side(18, 18);
        // Tinted at each paint, so the wrench follows the theme's current colour and the pixel
        // ratio of the screen the tile is on.
        const QPixmap wrench =
            Icons::tinted("wrench.and.screwdriver", side, Theme::inkSecondary.resolve(this), devicePixelRatioF());
        // Centres the 18-pixel wrench in the 30-pixel square: (30 - 18) / 2 leaves 6 pixels on
        // each side.
        painter.drawPixmap((width() - side.width()) / 2, (height() - side.height()) / 2, wrench);
    }

private:
    // Must stay declared before m_fallback, whose initialiser reads it: members are initialised in
    // order of declaration.
    QIcon m_icon;
    bool m_fallback;
};

} // namespace

// Tries the task's names in order and takes the first one the desktop theme has, so "dns" gets
// network-server only when network-workgroup is absent. A task without an entry, or with none of
// its names in the theme, gives a null icon, which ToolArt takes as the cue for the wrench.
QIcon ToolTile::art(const std::string &taskId)
{
    // Looked up once per task and launch, found or not.
    static std::map<std::string, QIcon> cache;
    const auto known = cache.find(taskId);
    if (known != cache.end())
        return known->second;
    static const std::map<std::string, QStringList> themeNames {
        { "fonts", { QStringLiteral("preferences-desktop-font"), QStringLiteral("font-x-generic") } },
        { "dns", { QStringLiteral("network-workgroup"), QStringLiteral("network-server") } },
        { "spotlight", { QStringLiteral("system-search"), QStringLiteral("edit-find") } },
        { "icon-cache", { QStringLiteral("preferences-desktop-icons"), QStringLiteral("preferences-desktop-theme") } },
    };
    QIcon icon;
    if (const auto names = themeNames.find(taskId); names != themeNames.end()) {
        for (const QString &name : names->second) {
            if (QIcon::hasThemeIcon(name)) {
                icon = QIcon::fromTheme(name);
                break;
            }
        }
    }
    return cache[taskId] = icon;
}

// The box's tick, the enabled states and the chip's status are not set here, so refresh() has to
// follow before the tile shows what the store holds.
ToolTile::ToolTile(const MaintenanceTask &task, MaintenanceStore &store, QWidget *parent)
    : QWidget(parent)
    , m_task(task)
    , m_store(store)
{
    setObjectName(QStringLiteral("optimize.tool.") + QString::fromStdString(task.id));
    // Makes Qt repaint the tile when the pointer enters or leaves; enterEvent() and leaveEvent()
    // arrive without it.
    setAttribute(Qt::WA_Hover);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(11, 10, 11, 10);
    column->setSpacing(6);

    auto *top = new QWidget;
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    topRow->setSpacing(8);
    topRow->addWidget(new ToolArt(task.id, top), 0, Qt::AlignTop);
    topRow->addStretch(1);
    // Appends to the row's layout, so that layout must exist by now, and the stretch must already
    // be in it to push the control to the right edge.
    buildControl(top);
    column->addWidget(top);

    m_name = &(new ThemedLabel(name(), TextStyle::body, Theme::ink))->weight(QFont::Medium).wrapping();
    column->addWidget(m_name);
    m_chip = new ToolChip;
    column->addWidget(m_chip, 0, Qt::AlignLeft);
    m_note = &(new ThemedLabel({}, TextStyle::callout, Theme::inkSecondary))->wrapping();
    m_note->setObjectName(QStringLiteral("optimize.tool.note"));
    // Hidden until refresh() finds a note; the layout keeps no space for a hidden label.
    m_note->hide();
    column->addWidget(m_note);
    column->addStretch(1);
    setAccessibleName(name());
    setAccessibleDescription(QString::fromStdString(task.fixes));
}

// Prefers the short name listed for the id and falls back to the task's own title, so a task
// without a short name still gets a label.
QString ToolTile::name() const
{
    return ToolNames::name(m_task.id).value_or(QString::fromStdString(m_task.title));
}

// Ends in one of three ways: a box for an ordinary task, two buttons for an administrator task
// that has a terminal command, or no control for one that has none. The pointers of absent
// controls stay null, which is what refresh() tests.
void ToolTile::buildControl(QWidget *row)
{
    // The cast is unchecked: the row must carry a QHBoxLayout, as the constructor's row does.
    auto *layout = static_cast<QHBoxLayout *>(row->layout());
    const std::string &id = m_task.id;
    if (!m_task.admin) {
        m_tick = new QCheckBox(row);
        m_tick->setAccessibleName(QStringLiteral("Fix with ") + name());
        PointerCursor::apply(m_tick);
        // Every change of the box counts, not only clicks: assistive technologies toggle it without one.
        connect(m_tick, &QCheckBox::toggled, this, [this](bool on) { m_store.setSelected(m_task.id, on); });
        layout->addWidget(m_tick, 0, Qt::AlignTop);
        return;
    }
    // Administrator tasks: only the helper's own, whatever the engine lists.
    const auto command = m_store.terminalCommand(id);
    if (!command)
        return;
    // Both buttons are made, and refresh() shows one of them: "Run…" when the helper is supported,
    // the command to copy when it is not.
    m_copy = new CopyButton(AdminCommandButton::helpText(), QString::fromStdString(*command), row);
    m_copy->setObjectName(QStringLiteral("optimize.tool.copy"));
    layout->addWidget(m_copy, 0, Qt::AlignTop);
    m_run = new QPushButton(QStringLiteral("Run…"), row);
    m_run->setObjectName(QStringLiteral("optimize.tool.run"));
    m_run->setFont(Typography::font(TextStyle::callout));
    PointerCursor::apply(m_run);
    connect(m_run, &QPushButton::clicked, this, [this] { m_store.runAdministratorTask(m_task.id); });
    layout->addWidget(m_run, 0, Qt::AlignTop);
}

// The first source with something to say wins: the store's note on an administrator task, then its
// missing tools, then the last outcome.
std::optional<QString> ToolTile::noteOf(const MaintenanceTask &task, const MaintenanceStore &store)
{
    if (task.admin) {
        if (const auto note = store.adminNotes().find(task.id); note != store.adminNotes().end())
            return QString::fromStdString(note->second);
        if (const auto missing = task.missingToolsSentence())
            return QString::fromStdString(*missing);
    }
    const auto outcome = ToolChip::outcomeOf(task.id, store);
    // An empty detail counts as none, so the tile never shows a blank note.
    if (!outcome || !outcome->detail || outcome->detail->empty())
        return std::nullopt;
    if (outcome->result == TaskOutcome::Result::failed)
        return ToolNames::capitalisingFirst(QString::fromStdString(*outcome->detail));
    // Why a run changed nothing: the tools it names (in their own spelling) are not installed.
    if (outcome->result == TaskOutcome::Result::unchanged)
        return QString::fromStdString(*outcome->detail);
    return std::nullopt;
}

// The task must have the same id and admin flag as the one the tile was built with, since the
// controls were chosen then and are not rebuilt here.
void ToolTile::refresh(const MaintenanceTask &task, SystemTime now, std::optional<SystemTime> bootedAt)
{
    m_task = task;
    const bool busy = m_store.jobs().running().has_value();
    if (m_tick) {
        // Showing the store's choice is not the person's choice.
        const QSignalBlocker quiet(m_tick);
        // With signals blocked, toggled does not fire and the value is not sent back through
        // setSelected().
        m_tick->setChecked(m_store.selection().count(task.id) > 0);
        m_tick->setEnabled(!busy);
    }
    const bool helperUsable = m_store.helperStatus() != HelperStatus::unsupported;
    if (m_run) {
        m_run->setVisible(helperUsable);
        // With a tool missing the button stays visible but disabled, and noteOf() supplies the
        // reason unless the store has a note of its own.
        m_run->setEnabled(!busy && task.missingTools.empty());
    }
    if (m_copy)
        m_copy->setVisible(!helperUsable);
    m_name->showText(name());
    m_chip->setStatus(ToolChip::statusOf(task, m_store, now, bootedAt));
    const auto note = noteOf(task, m_store);
    m_note->showText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
}

void ToolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, because the pen is centred on the path: on a tile 200 pixels
    // wide the line runs at 0.5 and 199.5 and fills the first and last pixel columns exactly.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, 10, 10);
    painter.fillPath(shape, Theme::tileFill.resolve(this));
    painter.setPen(QPen(Theme::canvasLine.resolve(this), 1));
    painter.drawPath(shape);
}

void ToolTile::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit hovered(true);
}

// Counterpart of enterEvent(): ToolsCard removes its details box on this signal.
void ToolTile::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit hovered(false);
}

} // namespace sorvik

#include "moc_ToolTile.cpp"
