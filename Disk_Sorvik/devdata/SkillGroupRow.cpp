/*
 * Builds one row from its own copy of a skill group: the header with logos, names and controls,
 * then the facts, then the remarks. The row does not edit its group; the switch and the Update
 * button only call the Set callback with the state the user wants. What the row shows is settled
 * at construction, so a changed group needs a new row.
 */
#include "Disk_Sorvik/devdata/SkillGroupRow.h"

#include "Disk_Sorvik/devdata/FactLine.h"
#include "Disk_Sorvik/devdata/PasteNote.h"
#include "Disk_Sorvik/devdata/Remark.h"
#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/controls/BorderedButton.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/QtText.h"
#include "SorvikUI/controls/SwitchButton.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace sorvik {

SkillGroupRow::SkillGroupRow(SkillGroup group, Set set, ShowInFiles showInFiles, QWidget *parent)
    : QWidget(parent)
    , m_group(std::move(group))
    , m_set(std::move(set))
    , m_showInFiles(std::move(showInFiles))
{
    setObjectName(QStringLiteral("skillGroup"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);
    // The build steps read the members, not the arguments, which have been moved from by now.
    column->addWidget(buildHeader());
    addFacts(column);
    addRemarks(column);
}

std::vector<AgentRow> SkillGroupRow::namedAgents(const SkillGroup &group)
{
    // With no agent present the row still needs logos and a title, so it falls back to the whole
    // group. The switch asks presentAgents() itself and does not follow this fallback.
    auto present = group.presentAgents();
    return present.empty() ? group.agents : present;
}

QString SkillGroupRow::listed(const std::vector<AgentRow> &agents)
{
    std::vector<icu::UnicodeString> names;
    for (const AgentRow &agent : agents)
        names.push_back(icu::UnicodeString::fromUTF8(agent.displayName()));
    // ICU reports failure through status, so it is checked after creating the formatter and again
    // after formatting. Either failure leads to the plain comma list below, so the title still
    // gets its names.
    UErrorCode status = U_ZERO_ERROR;
    // createInstance() hands over ownership, hence the unique_ptr. The joining words and commas
    // follow ICU's default locale.
    std::unique_ptr<icu::ListFormatter> format(icu::ListFormatter::createInstance(icu::Locale::getDefault(), status));
    icu::UnicodeString joined;
    if (U_SUCCESS(status) && format)
        format->format(names.data(), int32_t(names.size()), joined, status);
    if (U_FAILURE(status) || !format) {
        QStringList plain;
        for (const AgentRow &agent : agents)
            plain << qtText(agent.displayName());
        return plain.join(QStringLiteral(", "));
    }
    std::string text;
    joined.toUTF8String(text);
    return qtText(text);
}

std::optional<QString> SkillGroupRow::sharedNote(std::size_t presentAgents)
{
    // With no agent or just one, nothing is shared and there is no note. Two read as "both", and
    // from three on the number is given: 3 makes "one file for all 3".
    if (presentAgents == 2)
        return QStringLiteral("one file for both");
    if (presentAgents >= 3)
        return QStringLiteral("one file for all %1").arg(presentAgents);
    return std::nullopt;
}

QWidget *SkillGroupRow::buildHeader()
{
    auto *header = new QWidget;
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    // One list feeds the logos, the title and the switch's text, so the three name the same agents
    // in the same order.
    const auto named = namedAgents(m_group);
    auto *logos = new QHBoxLayout;
    logos->setSpacing(6);
    for (const AgentRow &agent : named)
        logos->addWidget(new AgentLogo(qtText(agent.name), 20));
    line->addLayout(logos);
    m_title = &(new ThemedLabel(listed(named), TextStyle::headline, Theme::ink))->wrapping();
    line->addWidget(m_title, 1);
    line->addSpacing(12);
    // Without a pending update the button is never made and m_update stays null, so users of
    // updateButton() must check for that.
    if (m_group.needsUpdate()) {
        m_update = new BorderedButton(QStringLiteral("Update"));
        m_update->setToolTip(QStringLiteral("Bring the skill and notes up to this version"));
        // Update asks for the same thing as switching on, and the callback is not told which
        // control was used.
        connect(m_update, &QPushButton::clicked, this, [this] { m_set(true); });
        line->addWidget(m_update);
    }
    // The switch's text joins the names with plain commas in every locale, unlike the title, which
    // comes from listed().
    QStringList names;
    for (const AgentRow &agent : named)
        names << qtText(agent.displayName());
    m_switch = new SwitchButton(QStringLiteral("Sorvik skill for ") + names.join(QStringLiteral(", ")));
    PointerCursor::apply(m_switch);
    m_switch->setChecked(m_group.isInstalled());
    // A foreign skill file locks the switch. Otherwise a present agent is enough, and so is an
    // installed skill, which can therefore still be switched off when none of its agents is
    // present any more.
    const bool switchable = !m_group.isForeign() && (!m_group.presentAgents().empty() || m_group.isInstalled());
    m_switch->setEnabled(switchable);
    // The switch shows the model's state; a click asks for the change and the next check moves it.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // The button has already flipped when clicked arrives, so it is set back first. While the
        // skill is not installed, a click brings on = true, the switch returns to off, and
        // m_set(true) passes the wish on. setChecked() does not emit clicked, so this does not
        // call itself again.
        m_switch->setChecked(m_group.isInstalled());
        m_set(on);
    });
    line->addWidget(m_switch);
    return header;
}

void SkillGroupRow::addFacts(QVBoxLayout *column)
{
    auto *facts = new QVBoxLayout;
    facts->setSpacing(6);
    // Skill and note lines share this flag, so they dim together while the group is not installed.
    const bool dimmed = !m_group.isInstalled();
    // The shared note counts the present agents, not the named ones, so a row that fell back to
    // the whole group shows none.
    if (m_group.skillPath)
        facts->addWidget(new FactLine(QStringLiteral("Skill"), qtText(*m_group.skillPath),
                                      sharedNote(m_group.presentAgents().size()), dimmed, m_showInFiles));
    const auto notes = m_group.noteAgents();
    // A single note needs no name beside it; from two on, each line says whose it is, such as "for
    // A". The path is read without a check, so noteAgents() must return only agents that have one.
    for (const AgentRow &agent : notes) {
        const auto trailing =
            notes.size() >= 2 ? std::optional(QStringLiteral("for ") + qtText(agent.displayName())) : std::nullopt;
        facts->addWidget(
            new FactLine(QStringLiteral("Note"), qtText(*agent.notePath), trailing, dimmed, m_showInFiles));
    }
    // The layout has no parent until addLayout() hands it to the column, so an unused one must be
    // deleted here.
    if (facts->count())
        column->addLayout(facts);
    else
        delete facts;
}

void SkillGroupRow::addRemarks(QVBoxLayout *column)
{
    // The three checks are independent, so a group can show none, one or several remarks, in this
    // order.
    if (m_group.isForeign())
        column->addWidget(new Remark("exclamationmark.triangle.fill", Theme::brandOrange,
                                     QStringLiteral("A SKILL.md that Disk Sorvik didn\u2019t write is already here, so "
                                                    "Disk Sorvik leaves it alone.")));
    if (const auto late = m_group.mayNotLoadAgents(); !late.empty())
        column->addWidget(
            new Remark("questionmark.circle", Theme::inkSecondary,
                       listed(late) + QStringLiteral(" may not read this folder yet. Ask about disk space to check.")));
    // The agent's copyText is read without a check, so pasteAgent() must return only an agent that
    // carries one.
    if (const auto pasting = m_group.pasteAgent())
        column->addWidget(new PasteNote(qtText(pasting->displayName()), qtText(*pasting->copyText)));
}

} // namespace sorvik

#include "moc_SkillGroupRow.cpp"
