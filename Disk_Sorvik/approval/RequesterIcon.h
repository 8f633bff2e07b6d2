#pragma once
// The picture of who asked for an approval, 32 × 32: the agent's logo when we draw one, else the icon
// of the application's desktop entry, else the terminal symbol. Decorative: the sentence beside it
// names the requester.

#include "shared/approvals/Requester.h"

#include <QIcon>
#include <QWidget>

namespace sorvik {

class RequesterIcon : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 32;
    static constexpr int kSymbolSide = 22;

    enum class Shown { agentLogo, appIcon, terminal };

    explicit RequesterIcon(const Requester &requester, QWidget *parent = nullptr);

    Shown shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_agent;
    QIcon m_appIcon;
    Shown m_shown = Shown::terminal;
};

} // namespace sorvik
