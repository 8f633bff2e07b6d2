#pragma once
// The AI coding agents of the CLI and Agents page: one row per skill group the page shows (the agents
// that share one skill file, with the switch that installs or removes the skill for them, the files'
// paths and what the user must do by hand), then the known agents that are not installed. Rebuilt from
// the model each time it changes; every action goes to the model.

#include "Disk_Sorvik/devdata/ShowInFiles.h"
#include "SorvikKit/devdata/SkillGroup.h"

#include <QWidget>

class QVBoxLayout;

namespace sorvik {

class CLIAndAgentsModel;

class AgentGroupsView : public QWidget
{
    Q_OBJECT
public:
    AgentGroupsView(CLIAndAgentsModel &model, ShowInFiles showInFiles, QWidget *parent = nullptr);

    void refresh();

private:
    QWidget *buildGroups(const std::vector<SkillGroup> &groups);

    CLIAndAgentsModel &m_model;
    ShowInFiles m_showInFiles;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
    std::vector<SkillGroup> m_shown;
    std::vector<AgentRow> m_absent;
};

} // namespace sorvik
