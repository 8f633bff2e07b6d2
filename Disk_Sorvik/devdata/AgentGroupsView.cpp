/*
 * Shows the skill groups in a panel and, below it, the agents that are absent. Each change signal
 * from the model runs refresh, which filters the model's lists, compares them with the ones last
 * shown and builds a whole new content widget if they differ. A row's switch does not alter the
 * view directly: it calls the model, and the view follows when the model reports a change.
 */
#include "Disk_Sorvik/devdata/AgentGroupsView.h"

#include "Disk_Sorvik/devdata/NotOnThisComputer.h"
#include "Disk_Sorvik/devdata/PanelStyle.h"
#include "Disk_Sorvik/devdata/SkillGroupRow.h"
#include "SorvikKit/devdata/CLIAndAgentsModel.h"
#include "SorvikUI/controls/SlotContent.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace sorvik {
namespace {

// A hairline in the panel's border colour between two groups.
class Divider : public QWidget
{
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Theme::canvasLine.resolve(this)); }
};

} // namespace

AgentGroupsView::AgentGroupsView(CLIAndAgentsModel &model, ShowInFiles showInFiles, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_showInFiles(std::move(showInFiles))
    , m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("agentGroups"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    connect(&m_model, &CLIAndAgentsModel::changed, this, &AgentGroupsView::refresh);
    // The signal reports later changes only, so the first content has to be built here.
    refresh();
}

QWidget *AgentGroupsView::buildGroups(const std::vector<SkillGroup> &groups)
{
    // The panel has no parent yet; the layout it is added to in refresh gives it one, and with it
    // an owner.
    auto *panel = new PanelStyle(0);
    panel->setObjectName(QStringLiteral("agentGroups.groups"));
    if (groups.empty()) {
        auto *none = &(new ThemedLabel(QStringLiteral("No AI agents found on this computer. Agents Disk Sorvik knows "
                                                      "show up here once they\u2019re installed."),
                                       TextStyle::body, Theme::inkSecondary))
                          ->wrapping();
        none->setObjectName(QStringLiteral("agentGroups.none"));
        none->setContentsMargins(20, 20, 20, 20);
        panel->content()->addWidget(none);
        return panel;
    }
    // The rows' callbacks hold this guarded pointer, so a switch used after the model is gone does
    // nothing instead of reaching a dead object.
    QPointer<CLIAndAgentsModel> model(&m_model);
    for (const SkillGroup &group : groups) {
        // A divider goes before each row but the first, so three groups get two dividers.
        if (panel->content()->count())
            panel->content()->addWidget(new Divider);
        // The callback captures its own copy of the group, since the vector it comes from is a
        // local of refresh.
        panel->content()->addWidget(new SkillGroupRow(
            group,
            [model, group](bool on) {
                if (model)
                    model->setSkill(group, on);
            },
            m_showInFiles));
    }
    return panel;
}

void AgentGroupsView::refresh()
{
    std::vector<SkillGroup> shown;
    // Filtering comes before the comparison, so a change in a group that stays hidden causes no
    // rebuild.
    for (const SkillGroup &group : m_model.groups()) {
        if (group.isShown())
            shown.push_back(group);
    }
    std::vector<AgentRow> absent;
    for (const AgentRow &agent : m_model.agents()) {
        if (!agent.present)
            absent.push_back(agent);
    }
    // Equal lists keep the present widgets. The m_content test matters on the first call, when
    // empty lists would equal the empty members and the message for no agents would never be
    // built.
    if (m_content && shown == m_shown && absent == m_absent)
        return;
    m_shown = shown;
    m_absent = absent;
    auto *content = new QWidget;
    auto *parts = new QVBoxLayout(content);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(16);
    parts->addWidget(buildGroups(shown));
    if (!absent.empty())
        parts->addWidget(new NotOnThisComputer(absent));
    // A switch may be in its click handler: its row goes once that has returned.
    replaceSlotContent(m_column, m_content, content);
}

} // namespace sorvik

#include "moc_AgentGroupsView.cpp"
