/*
 * Lays out the page once, then lets refresh() copy the model's state into the widgets it kept
 * pointers to. The constructor builds the Terminal and agents sections, connects the model's
 * changed() to refresh() and calls refresh() once; showing the page starts load(), and the switch
 * calls setLinked(). The static statusText() and switchEnabled() turn the same model state into a
 * sentence and an enabled flag, so a new link state has to be considered in both. The block under
 * the switch is deleted and rebuilt on each refresh, while the other widgets stay.
 */
#include "Disk_Sorvik/devdata/CLIAndAgentsView.h"

#include "Disk_Sorvik/devdata/AgentGroupsView.h"
#include "Disk_Sorvik/devdata/FactLine.h"
#include "Disk_Sorvik/devdata/HomePath.h"
#include "Disk_Sorvik/devdata/PanelStyle.h"
#include "Disk_Sorvik/devdata/Remark.h"
#include "SorvikUI/controls/CopyButton.h"
#include "SorvikUI/controls/PageScroll.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/icons/Icons.h"
#include "SorvikUI/theme/Look.h"
#include "SorvikUI/theme/Theme.h"
#include "SorvikUI/theme/Typography.h"
#include "platform/FileManager.h"
#include "shared/process/EngineLocation.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// Used in the status sentences when the model reports no link path. It is already in the "~" form,
// so it skips HomePath::tilde().
const QString kDefaultLinkPath = QStringLiteral("~/.local/bin/sorvik");
// Where a copy of the app keeps its engine, below the copy's own folder (/usr, /opt/…, a build tree).
const QString kEngineInCopy = QStringLiteral("/libexec/disk-sorvik/sorvik");

// A rounded frame in the page's canvas colour with a hairline border: the command chips and the shell
// line.
class Chip : public QWidget
{
public:
    // Installs the QHBoxLayout that row() casts to; another layout type here would make that cast
    // invalid.
    Chip(int radius, QMargins insets)
        : m_radius(radius)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(insets);
        row->setSpacing(6);
    }
    QHBoxLayout *row() const { return static_cast<QHBoxLayout *>(layout()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // A pen one pixel wide is centred on its path, so the half-pixel inset puts the line
        // inside the widget: at 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to
        // 100. Without it the outer half would be clipped.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(shape, Theme::canvas.resolve(this));
        painter.setPen(QPen(Theme::canvasLine.resolve(this), 1));
        painter.drawPath(shape);
    }

private:
    int m_radius;
};

// The raised, borderless paragraph of the privacy note.
class RaisedNote : public QWidget
{
public:
    RaisedNote()
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // No border is drawn here, so the shape can fill the whole rectangle without the
        // half-pixel inset Chip needs.
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, Theme::canvasRaised.resolve(this));
    }
};

// Replaces the label's font with the system's fixed-width one, at the pixel size of the body style
// so it lines up with the text around it.
QLabel *monospaced(const QString &value)
{
    auto *label = new ThemedLabel(value, TextStyle::body, Theme::ink);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(Typography::pixelSize(TextStyle::body));
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The label and the copy button get the same string, so what is copied can't drift from what is
// shown.
QWidget *commandText(const QString &command)
{
    auto *chip = new Chip(7, QMargins(10, 5, 6, 5));
    chip->row()->addWidget(monospaced(command));
    chip->row()->addWidget(new CopyButton(QStringLiteral("Copy Command"), command));
    return chip;
}

QWidget *heading(const QString &title)
{
    // weight() returns the label by reference, so the leading & turns the chained expression back
    // into the pointer the layouts need. The same pattern is used with wrapping().
    auto *label = &(new ThemedLabel(title, TextStyle::title2, Theme::ink))->weight(QFont::DemiBold);
    label->setAccessibleName(title);
    label->setAccessibleDescription(QStringLiteral("heading"));
    return label;
}

QWidget *step(int number, const QString &sentence)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *digit =
        &(new ThemedLabel(QString::number(number), TextStyle::callout, Theme::textBlue))->weight(QFont::DemiBold);
    // The fixed digit width makes the sentences of all steps start at the same place: 12 for the
    // digit plus 10 of spacing, so 22 from the left. It is meant for one-digit numbers.
    digit->setFixedWidth(12);
    digit->setAlignment(Qt::AlignRight | Qt::AlignTop);
    layout->addWidget(digit, 0, Qt::AlignTop);
    layout->addWidget(&(new ThemedLabel(sentence, TextStyle::body, Theme::inkSecondary))->wrapping(), 1);
    return row;
}

// Returns a widget whose QVBoxLayout holds just the title. Explainer casts layout() back to
// QVBoxLayout to append the rest, so the layout type must stay in step with those casts.
QWidget *block(const QString &title)
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new ThemedLabel(title, TextStyle::headline, Theme::ink));
    return block;
}

// "How it works" beside "What your agent can do" when the page is wide enough for both columns,
// else one above the other.
class Explainer : public QWidget
{
public:
    Explainer()
    {
        setObjectName(QStringLiteral("cliAgents.explainer"));
        m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_how = block(QStringLiteral("How it works"));
        auto *how = static_cast<QVBoxLayout *>(m_how->layout());
        how->addWidget(step(1,
                            QStringLiteral("Turn an agent on below. Disk Sorvik copies the sorvik skill, a plain-text "
                                           "SKILL.md, into the folder where that agent looks for skills. Some agents "
                                           "also get a short note in their own instructions file that points to it.")));
        how->addWidget(step(2,
                            QStringLiteral("Ask the agent in your own words: \u201CWhat\u2019s using space on my "
                                           "computer?\u201D or \u201CClean up junk.\u201D")));
        how->addWidget(step(3,
                            QStringLiteral("The skill tells it which sorvik commands to run, to show you what it "
                                           "found, and to ask before deleting anything but caches and build output.")));
        m_can = block(QStringLiteral("What your agent can do"));
        auto *lines = new QVBoxLayout;
        lines->setSpacing(6);
        for (const char *line :
             { "See what uses space, by folder, app, and tool", "Clean caches and build output that rebuild themselves",
               "Find duplicates and large, old files", "Uninstall apps with their leftovers",
               "Run maintenance and empty the Trash" })
            lines->addWidget(
                &(new ThemedLabel(QString::fromUtf8(line), TextStyle::body, Theme::inkSecondary))->wrapping());
        static_cast<QVBoxLayout *>(m_can->layout())->addLayout(lines);
        // Top alignment keeps the two titles level when side by side, though the columns differ in
        // height.
        m_layout->addWidget(m_how, 0, Qt::AlignTop);
        m_layout->addWidget(m_can, 0, Qt::AlignTop);
        // Starts stacked; the first resize event then chooses the form that fits the real width.
        arrange(false);
    }

    bool isSideBySide() const { return m_layout->direction() == QBoxLayout::LeftToRight; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The threshold is 372 + 36 + 272 = 680, the same as the page's kContentWidth. The columns
        // therefore stand side by side at the content's full width, and at 679 they are already
        // stacked.
        arrange(width() >= kHowWidth + kGap + kCanWidth);
    }

private:
    static constexpr int kHowWidth = 372;
    static constexpr int kCanWidth = 272;
    static constexpr int kGap = 36;

    void arrange(bool sideBySide)
    {
        // Leaves the layout alone when the form hasn't changed, as this runs on every resize. The
        // layout is created top to bottom, so without m_arranged the constructor's arrange(false)
        // would look like no change and the stacked spacing would not be set.
        if (sideBySide == isSideBySide() && m_layout->count() > 0 && m_arranged)
            return;
        m_arranged = true;
        m_layout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        m_layout->setSpacing(sideBySide ? kGap : 22);
        // Widths are caps, not minimums, so the page can still narrow and fall back to the stacked form.
        m_how->setMaximumWidth(sideBySide ? kHowWidth : QWIDGETSIZE_MAX);
        // QWIDGETSIZE_MAX is Qt's "no limit", so going back to the stacked form lifts the caps and
        // lets both blocks use the full width.
        m_can->setMaximumWidth(sideBySide ? kCanWidth : QWIDGETSIZE_MAX);
    }

    QBoxLayout *m_layout;
    QWidget *m_how;
    QWidget *m_can;
    bool m_arranged = false;
};

// The privacy paragraph in two colours; redrawn when the look changes, as rich text keeps the colours it
// was given.
class PrivacyText : public QLabel
{
public:
    PrivacyText()
    {
        setWordWrap(true);
        setTextFormat(Qt::RichText);
        // The label's text is HTML, so assistive technologies get the plain sentences instead of
        // the markup.
        setAccessibleName(kLead + rest());
        render();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        // render() sets text and leaves the palette alone, so it doesn't cause another
        // PaletteChange and loop.
        if (event->type() == QEvent::PaletteChange)
            render();
    }

private:
    static inline const QString kLead = QStringLiteral("Stays on this computer. ");
    static QString rest()
    {
        return QStringLiteral("The skill is a local file, and sorvik reads your disk offline: Disk Sorvik sends "
                              "nothing about your files anywhere. Your agent does send what sorvik prints to its own "
                              "AI service, as it does with the output of any command it runs.");
    }

    // Builds the HTML again with the colours of the current palette's look. Both texts are escaped
    // so that no character in them is read as markup, and the four-argument arg() fills all places
    // in one pass, so a "%1" inside a text would stay as it is.
    void render()
    {
        const Look look = lookOf(palette());
        setText(QStringLiteral("<span style=\"color:%1;font-weight:600\">%2</span>"
                               "<span style=\"color:%3\">%4</span>")
                    .arg(Theme::ink.resolve(look).name(), kLead.toHtmlEscaped(),
                         Theme::inkSecondary.resolve(look).name(), rest().toHtmlEscaped()));
    }
};

QWidget *privacy()
{
    auto *note = new RaisedNote;
    note->layout()->addWidget(new PrivacyText);
    return note;
}

} // namespace

// Takes ownership of the model. The order matters: refresh() touches widgets from both sections as
// well as the error row and the spinner, so all of them must exist before the signal is connected
// and refresh() first runs.
CLIAndAgentsView::CLIAndAgentsView(std::unique_ptr<CLIAndAgentsModel> model, ShowInFiles showInFiles, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_showInFiles(std::move(showInFiles))
{
    setObjectName(QStringLiteral("cliAgents"));
    setWindowTitle(QStringLiteral("CLI and Agents"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new PageScroll(tr("CLI and Agents"));
    outer->addWidget(scroll);
    auto *canvas = new QWidget;
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(32, 28, 32, 40);
    m_content = new QWidget;
    m_content->setMaximumWidth(kContentWidth);
    // An explicit minimum height takes the place of the one Qt would derive from the layout's
    // hints.
    m_content->setMinimumHeight(1);
    centre->addStretch();
    // The content has the only non-zero stretch, so it grows first, up to its maximum, and the two
    // spacers share what is left. On a canvas 1000 wide, the margins leave 936, the content takes
    // 680 and each side gets 128.
    centre->addWidget(m_content, 1);
    centre->addStretch();
    scroll->setWidget(canvas);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(44);
    m_errorRow = new QWidget;
    auto *errorRow = new QHBoxLayout(m_errorRow);
    errorRow->setContentsMargins(0, 0, 0, 0);
    errorRow->setSpacing(8);
    auto *warning = new QLabel;
    warning->setPixmap(Icons::tinted("exclamationmark.triangle.fill", QSize(16, 16), Theme::brandOrange.resolve(this),
                                     devicePixelRatioF()));
    m_error = &(new ThemedLabel({}, TextStyle::body, Theme::ink))->wrapping();
    m_error->setObjectName(QStringLiteral("cliAgents.error"));
    errorRow->addWidget(warning, 0, Qt::AlignTop);
    errorRow->addWidget(m_error, 1);
    // The row is hidden while there is no error, and a hidden widget takes neither room nor the
    // column's spacing of 44, so Terminal then starts at the top.
    column->addWidget(m_errorRow);
    column->addWidget(buildTerminal());
    column->addWidget(buildAgents());
    column->addStretch();

    // The corner indicator stands above the content, outside the layout.
    m_busy = new Spinner(Spinner::kSmall, this);
    m_busy->setObjectName(QStringLiteral("cliAgents.busy"));
    connect(m_model.get(), &CLIAndAgentsModel::changed, this, &CLIAndAgentsView::refresh);
    // Gives the page its texts and switch state before anything has been loaded.
    refresh();
}

// The members, m_model among them, are destroyed before the QWidget base deletes the child
// widgets. The agents view was given a reference to the model, so a child's destructor must not
// use it.
CLIAndAgentsView::~CLIAndAgentsView() = default;

// Creates the switch, the status label and the column below them without any state; refresh()
// fills them in. Its pointers must be set before the constructor calls refresh().
QWidget *CLIAndAgentsView::buildTerminal()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("Terminal")));
    auto *panel = new PanelStyle(20);
    panel->content()->setSpacing(16);
    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(16);
    auto *words = new QVBoxLayout;
    words->setSpacing(4);
    auto *name = &(new ThemedLabel(QStringLiteral("sorvik"), TextStyle::title3, Theme::ink))->weight(QFont::DemiBold);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(Typography::pixelSize(TextStyle::title3));
    // setFont() replaces the label's font as a whole, including the weight given when the label
    // was made, so the weight is set on this font too.
    mono.setWeight(QFont::DemiBold);
    name->setFont(mono);
    m_status = &(new ThemedLabel({}, TextStyle::body, Theme::inkSecondary))->wrapping();
    m_status->setObjectName(QStringLiteral("cliAgents.status"));
    words->addWidget(name);
    words->addWidget(m_status);
    m_switch = new SwitchButton(QStringLiteral("Keep sorvik on PATH"));
    m_switch->setObjectName(QStringLiteral("cliAgents.link"));
    PointerCursor::apply(m_switch);
    QPointer<CLIAndAgentsModel> model(m_model.get());
    // A click has already flipped the button when clicked() arrives. With the link off, the button
    // is now checked; wanted becomes true, the button goes back to unchecked, and setLinked(true)
    // asks for the change. A change that fails thus leaves the switch showing the real state.
    connect(m_switch, &QAbstractButton::clicked, this, [this, model] {
        // The switch shows the model's state until the model publishes a new one.
        const bool wanted = !m_model->isLinked();
        // setChecked() emits toggled() but not clicked(), so putting the button back doesn't run
        // this handler again.
        m_switch->setChecked(m_model->isLinked());
        if (model)
            model->setLinked(wanted);
    });
    switchRow->addLayout(words, 1);
    switchRow->addSpacing(12);
    switchRow->addWidget(m_switch, 0, Qt::AlignTop);
    panel->content()->addLayout(switchRow);
    // Stays empty until refreshLinkBlock() puts a block in it. An empty layout takes no room and
    // no spacing, so the panel closes up when there is no link.
    m_linkColumn = new QVBoxLayout;
    m_linkColumn->setSpacing(16);
    panel->content()->addLayout(m_linkColumn);
    column->addWidget(panel);
    return section;
}

QWidget *CLIAndAgentsView::buildAgents()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(22);
    auto *intro = new QVBoxLayout;
    intro->setSpacing(8);
    intro->addWidget(heading(QStringLiteral("AI agents")));
    intro->addWidget(
        &(new ThemedLabel(QStringLiteral("Claude Code, Codex, Cursor, and other coding agents can use "
                                         "sorvik to find what fills this computer and clean it up with you."),
                          TextStyle::body, Theme::inkSecondary))
             ->wrapping());
    column->addLayout(intro);
    column->addWidget(new Explainer);
    column->addWidget(privacy());
    // Shares its place with the groups below: both are in the column, and refresh() shows one and
    // hides the other depending on hasLoaded().
    m_agentsLoading = new Spinner;
    column->addWidget(m_agentsLoading, 0, Qt::AlignLeft);
    // The view gets the model itself, not ownership of it, and so depends on this page keeping
    // m_model alive.
    m_agents = new AgentGroupsView(*m_model, m_showInFiles);
    column->addWidget(m_agents);
    return section;
}

// Compares just the end of the path: "/opt/app/libexec/disk-sorvik/sorvik" matches,
// "/usr/bin/sorvik" doesn't. It can't tell this copy from another; the callers here ask it only
// for installedOther, where the model has settled that.
bool CLIAndAgentsView::isOtherCopy(const QString &target)
{
    return target.endsWith(kEngineInCopy);
}

// The checks run from the most general to the most specific: a copy that can't be linked says so
// even before loading has finished, then comes loading, and only then the state of the link.
QString CLIAndAgentsView::statusText(const CLIAndAgentsModel &model)
{
    if (!model.canLink())
        return QStringLiteral("Run Disk Sorvik from where it is installed first. A link to this copy would break "
                              "when it moves.");
    // cli() is dereferenced right below, so a missing value has to be caught here even after
    // loading; it reads as still checking.
    if (!model.hasLoaded() || !model.cli())
        return QStringLiteral("Checking\u2026");
    const CLIInfo &cli = *model.cli();
    const QString path = cli.path ? HomePath::tilde(qtText(cli.path->display)) : kDefaultLinkPath;
    // Stays empty when the link's target isn't known, which lets the installedOther sentence fall
    // back to "something else".
    const std::optional<QString> target =
        cli.target ? std::optional(HomePath::tilde(qtText(cli.target->display))) : std::nullopt;
    switch (cli.status) {
    case LinkStatus::notInstalled:
        return QStringLiteral("Off. Turn it on to use this app\u2019s engine in a terminal. Disk Sorvik links %1 to "
                              "the app and, if your shell needs it, adds one line to your shell profile.")
            .arg(path);
    case LinkStatus::installed:
        // Tested before onPath because here there is no link to describe: the command already runs
        // this engine, and switchEnabled() turns the switch off for the same reason.
        if (model.isAlreadyACommand())
            return QStringLiteral("Ready in a terminal: %1 already runs this app\u2019s engine, so there is "
                                  "nothing to link.")
                .arg(path);
        if (cli.onPath)
            return QStringLiteral("Ready in a terminal: the same engine as this app, as a command.");
        // Ends in a colon because it leads into the line that refreshLinkBlock() shows below when
        // needsPathLine() holds; the two conditions have to agree.
        return QStringLiteral("Linked, but Disk Sorvik can\u2019t set up your shell. Add this line to its profile, "
                              "then open a new terminal window:");
    case LinkStatus::installedOther:
        // Cuts the engine's part off the end to name the copy's own folder:
        // "/opt/app/libexec/disk-sorvik/sorvik" loses 27 characters and becomes "/opt/app". The
        // suffix test must come first, or the cut would take away part of an unrelated path.
        if (cli.target && isOtherCopy(qtText(cli.target->display)))
            return QStringLiteral("Linked to another copy of Disk Sorvik, at %1. Turn it off and on to link this one.")
                .arg(HomePath::tilde(qtText(cli.target->display).chopped(kEngineInCopy.size())));
        // Both values go into one arg() call, so a "%2" that happens to be in the path isn't taken
        // for the second place.
        return QStringLiteral("%1 runs %2, so Disk Sorvik leaves it alone.")
            .arg(path, target.value_or(QStringLiteral("something else")));
    case LinkStatus::broken:
        return QStringLiteral(
            "The link points to a copy of Disk Sorvik that\u2019s gone. Turn it on to link this copy.");
    case LinkStatus::conflict:
        return QStringLiteral("Another file is already at %1, so Disk Sorvik leaves it alone.").arg(path);
    // There is no default label, so a compiler that checks switches over enums can point out a
    // newly added state. Until it is handled, such a state gets the sentence below.
    case LinkStatus::unknown:
        break;
    }
    return QStringLiteral("Disk Sorvik couldn\u2019t tell whether sorvik is linked.");
}

// The switch works only when turning it would change something Disk Sorvik manages. An unrelated
// file or command at the link's path is left alone, as statusText() tells the user.
bool CLIAndAgentsView::switchEnabled(const CLIAndAgentsModel &model)
{
    if (!model.hasLoaded() || !model.canLink() || !model.cli())
        return false;
    const CLIInfo &cli = *model.cli();
    if (model.isAlreadyACommand())
        return false;
    switch (cli.status) {
    case LinkStatus::conflict:
        return false;
    case LinkStatus::installedOther:
        // Another copy's link may be taken over, but a link to some other program may not; with no
        // known target the answer is no.
        return cli.target && isOtherCopy(qtText(cli.target->display));
    // Covers notInstalled, installed, broken and unknown, so the user can still try the switch
    // when the state couldn't be told.
    default:
        return true;
    }
}

// Builds the block from scratch, so no row of an earlier state can remain. A pointer obtained from
// linkBlock() is invalid after the next refresh and must be fetched again.
void CLIAndAgentsView::refreshLinkBlock()
{
    // Deleting a widget also takes it out of its layout. It happens at once, not through
    // deleteLater(), so the old and the new block never stand in the column together.
    if (m_linkBlock)
        delete m_linkBlock;
    // Cleared before the early return, so linkBlock() gives null while nothing is linked.
    m_linkBlock = nullptr;
    if (!m_model->isLinked() || !m_model->cli())
        return;
    const CLIInfo &cli = *m_model->cli();
    m_linkBlock = new QWidget;
    m_linkBlock->setObjectName(QStringLiteral("cliAgents.linkBlock"));
    auto *column = new QVBoxLayout(m_linkBlock);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    // Offers commands to try only when no line has to be added by hand first; until then a new
    // terminal might not find sorvik.
    if (m_model->needsPathLine()) {
        const QString line = qtText(std::string(CLIAndAgentsModel::kPathLine));
        auto *chip = new Chip(8, QMargins(12, 12, 12, 12));
        chip->setObjectName(QStringLiteral("cliAgents.pathLine"));
        chip->row()->setSpacing(8);
        chip->row()->addWidget(monospaced(line));
        chip->row()->addWidget(new CopyButton(QStringLiteral("Copy Line"), line));
        chip->row()->addStretch();
        column->addWidget(chip);
    } else {
        auto *tryRow = new QHBoxLayout;
        tryRow->setSpacing(12);
        tryRow->addWidget(new ThemedLabel(QStringLiteral("Try"), TextStyle::body, Theme::inkSecondary));
        tryRow->addWidget(commandText(QStringLiteral("sorvik top")));
        tryRow->addWidget(commandText(QStringLiteral("sorvik help")));
        tryRow->addStretch();
        column->addLayout(tryRow);
    }
    auto *facts = new QVBoxLayout;
    facts->setSpacing(6);
    if (cli.path) {
        std::optional<QString> trailing;
        // Gives a note such as "→ ~/apps/sorvik" after the link's path. Without a target the
        // optional stays empty and FactLine adds no note.
        if (cli.target)
            trailing = QStringLiteral("\u2192 ") + HomePath::tilde(qtText(cli.target->display));
        facts->addWidget(
            new FactLine(QStringLiteral("Link"), qtText(cli.path->display), trailing, false, m_showInFiles));
    }
    if (cli.profile) {
        // A shell that is already running doesn't read its profile again, so a line that was just
        // added comes with the advice to open a new window.
        const QString trailing = cli.profile->state == ProfileState::added
            ? QStringLiteral("one line added. Open a new terminal window to use sorvik.")
            : QStringLiteral("one line, between sorvik markers");
        facts->addWidget(
            new FactLine(QStringLiteral("PATH"), qtText(cli.profile->path.display), trailing, false, m_showInFiles));
    }
    column->addLayout(facts);
    // The block has no parent until the layout adopts it here; from then on the panel's widget
    // tree owns it.
    m_linkColumn->addWidget(m_linkBlock);
}

// Runs once from the constructor and again on each changed(). It derives everything from the model
// and keeps nothing from the previous run, so it may be called at any time and in any state.
void CLIAndAgentsView::refresh()
{
    const CLIAndAgentsModel &model = *m_model;
    m_errorRow->setVisible(model.lastError().has_value());
    m_error->showText(model.lastError() ? qtText(*model.lastError()) : QString());
    m_status->showText(statusText(model));
    // Emits no clicked(), so showing the model's state never sends a request back to the model.
    m_switch->setChecked(model.isLinked());
    m_switch->setEnabled(switchEnabled(model));
    m_switch->setToolTip(model.isLinked() ? QStringLiteral("Remove sorvik from the terminal")
                                          : QStringLiteral("Put sorvik in the terminal"));
    refreshLinkBlock();
    m_agentsLoading->setVisible(!model.hasLoaded());
    m_agents->setVisible(model.hasLoaded());
    // Disables the whole content while the model works. Qt remembers which children were disabled
    // on their own, so a switch turned off above stays off when the content is enabled again.
    m_content->setEnabled(!model.busy());
    m_busy->setVisible(model.busy());
    // The spinner and the scroll area are siblings, so it has to be raised to be drawn on top. As
    // it isn't part of m_content, it also stays enabled while busy.
    m_busy->raise();
}

void CLIAndAgentsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading starts here and not in the constructor, so a page that is built but not yet shown
    // starts no check.
    m_model->load();
}

void CLIAndAgentsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout places the spinner, so it is moved by hand to 16 from the top and right edges: on
    // a page 800 wide, a spinner 20 wide goes to x = 764.
    m_busy->move(width() - m_busy->width() - 16, 16);
}

} // namespace sorvik

#include "moc_CLIAndAgentsView.cpp"
