#pragma once
// The CLI and Agents page: the switch that links `sorvik` into the user's command path with a sentence
// for every state of the link, the commands to try or the line to add by hand, the link's facts; then
// how the agents' skill works, what leaves the computer, and the agents' skill groups. The page makes
// its own model when it is built and checks again each time it is shown.

#include "Disk_Sorvik/devdata/ShowInFiles.h"
#include "SorvikKit/devdata/CLIAndAgentsModel.h"

#include <QWidget>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace sorvik {

class AgentGroupsView;
class Spinner;
class SwitchButton;
class ThemedLabel;

class CLIAndAgentsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kContentWidth = 680;

    CLIAndAgentsView(std::unique_ptr<CLIAndAgentsModel> model, ShowInFiles showInFiles, QWidget *parent = nullptr);
    ~CLIAndAgentsView() override;

    CLIAndAgentsModel &model() { return *m_model; }
    static QString statusText(const CLIAndAgentsModel &model);
    static bool switchEnabled(const CLIAndAgentsModel &model);
    // A link target that is the engine of another copy of this app (…/libexec/disk-sorvik/sorvik).
    static bool isOtherCopy(const QString &target);

    SwitchButton *linkSwitch() const { return m_switch; }
    ThemedLabel *status() const { return m_status; }
    ThemedLabel *error() const { return m_error; }
    QWidget *linkBlock() const { return m_linkBlock; }
    AgentGroupsView *agents() const { return m_agents; }
    Spinner *busyIndicator() const { return m_busy; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTerminal();
    QWidget *buildAgents();
    void refresh();
    void refreshLinkBlock();

    std::unique_ptr<CLIAndAgentsModel> m_model;
    ShowInFiles m_showInFiles;
    QWidget *m_content;
    QWidget *m_errorRow;
    ThemedLabel *m_error;
    ThemedLabel *m_status;
    SwitchButton *m_switch;
    QVBoxLayout *m_linkColumn;
    QWidget *m_linkBlock = nullptr;
    Spinner *m_agentsLoading;
    AgentGroupsView *m_agents;
    Spinner *m_busy;
};

} // namespace sorvik
