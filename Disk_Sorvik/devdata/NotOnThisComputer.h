#pragma once
// The agents Disk Sorvik knows that are not installed: their logos and names, wrapping as space allows.

#include "SorvikKit/devdata/AgentRow.h"

#include <QWidget>

#include <vector>

namespace sorvik {

class NotOnThisComputer : public QWidget
{
    Q_OBJECT
public:
    explicit NotOnThisComputer(const std::vector<AgentRow> &agents, QWidget *parent = nullptr);
};

} // namespace sorvik
