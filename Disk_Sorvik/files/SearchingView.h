#pragma once
// The whole Duplicates page while a search that has no earlier answer runs: what it does, a bar that
// fills by the bytes read once the engine knows their total, and Stop.

#include "SorvikKit/channel/ProgressEvent.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sorvik {

class ScanProgress;

// "Comparing files… 1,234 of 5,678" while hashing with a known total, else "Finding duplicates…".
QString duplicatesProgressTitle(const std::optional<ProgressEvent> &latest);

class SearchingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarWidth = 280;

    SearchingView(ScanProgress &progress, std::function<void()> stop, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *stopButton() const { return m_stop; }

private:
    void refresh();

    ScanProgress &m_progress;
    QLabel *m_title;
    QProgressBar *m_bar;
    QPushButton *m_stop;
};

} // namespace sorvik
