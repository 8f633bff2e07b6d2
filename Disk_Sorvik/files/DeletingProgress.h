#pragma once
// The progress line of a running deletion: how many items are done while the engine deletes ("Checking
// the copies…" before that), a bar, and Stop.

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sorvik {

class ScanProgress;

class DeletingProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarWidth = 240;

    DeletingProgress(ScanProgress &progress, std::function<void()> stop, QWidget *parent = nullptr);

    QLabel *text() const { return m_text; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *stopButton() const { return m_stop; }

private:
    void refresh();

    ScanProgress &m_progress;
    QLabel *m_text;
    QProgressBar *m_bar;
    QPushButton *m_stop;
};

} // namespace sorvik
