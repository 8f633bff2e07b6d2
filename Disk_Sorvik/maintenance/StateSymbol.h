#pragma once
// A run state drawn as its tinted symbol in an 18-pixel square, or as the small spinner while it runs;
// its label is what assistive technologies read. A scale draws it larger (the summary's 1.6 times).
// Turning done, the check mark bounces once, unless the desktop asks for no animations.

#include "Disk_Sorvik/maintenance/RunState.h"

#include <QWidget>

class QVariantAnimation;

namespace sorvik {

class Spinner;

class StateSymbol : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSide = 18;

    explicit StateSymbol(RunState state = RunState::ready, double scale = 1.0, QWidget *parent = nullptr);

    RunState state() const { return m_state; }
    void setState(RunState state);
    bool isBouncing() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RunState m_state;
    double m_scale;
    Spinner *m_spinner;
    QVariantAnimation *m_bounce;
};

} // namespace sorvik
