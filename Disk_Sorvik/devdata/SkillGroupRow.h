#pragma once
// One skill group on the CLI and Agents page: the agents' logos and names, the switch (and "Update"
// when the installed skill or notes are behind), the skill file and notes, and the remarks for what the
// user must do by hand.

#include "Disk_Sorvik/devdata/ShowInFiles.h"
#include "SorvikKit/devdata/SkillGroup.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class SwitchButton;

class SkillGroupRow : public QWidget
{
    Q_OBJECT
public:
    using Set = std::function<void(bool on)>;

    SkillGroupRow(SkillGroup group, Set set, ShowInFiles showInFiles, QWidget *parent = nullptr);

    // The agents the row names: the present ones, or all when none is.
    static std::vector<AgentRow> namedAgents(const SkillGroup &group);
    // Names joined as a sentence lists them ("A, B and C").
    static QString listed(const std::vector<AgentRow> &agents);
    // The note after the skill file's path for this many present agents.
    static std::optional<QString> sharedNote(std::size_t presentAgents);

    const SkillGroup &group() const { return m_group; }
    SwitchButton *switchButton() const { return m_switch; }
    QPushButton *updateButton() const { return m_update; }
    QLabel *title() const { return m_title; }

private:
    QWidget *buildHeader();
    void addFacts(QVBoxLayout *column);
    void addRemarks(QVBoxLayout *column);

    SkillGroup m_group;
    Set m_set;
    ShowInFiles m_showInFiles;
    SwitchButton *m_switch = nullptr;
    QPushButton *m_update = nullptr;
    QLabel *m_title = nullptr;
};

} // namespace sorvik
