/*
 * Lays out a heading and, below it, one small widget of logo and name per agent in a FlowLayout.
 * It is all built in the constructor and the list is not kept, so a changed set of agents needs a
 * new widget.
 */
#include "Disk_Sorvik/devdata/NotOnThisComputer.h"

#include "Disk_Sorvik/devdata/FlowLayout.h"
#include "SorvikUI/controls/AgentLogo.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvik {

NotOnThisComputer::NotOnThisComputer(const std::vector<AgentRow> &agents, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notOnThisComputer"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(8);
    column->addWidget(
        &(new ThemedLabel(QStringLiteral("Not on this computer"), TextStyle::callout, Theme::inkSecondary))
             ->weight(QFont::DemiBold));
    auto *flow = new FlowLayout(16, 8);
    for (const AgentRow &agent : agents) {
        // Logo and name share one widget, so the flow wraps them as a unit and never parts them.
        auto *item = new QWidget;
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *logo = new AgentLogo(QString::fromStdString(agent.name), 14);
        // A graphics effect can serve only one widget, which then owns it, so each logo gets its
        // own.
        auto *faded = new QGraphicsOpacityEffect(logo);
        faded->setOpacity(0.7);
        logo->setGraphicsEffect(faded);
        row->addWidget(logo);
        row->addWidget(
            new ThemedLabel(QString::fromStdString(agent.displayName()), TextStyle::callout, Theme::inkSecondary));
        flow->addWidget(item);
    }
    column->addLayout(flow);
}

} // namespace sorvik

#include "moc_NotOnThisComputer.cpp"
