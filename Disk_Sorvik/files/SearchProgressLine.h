#pragma once
// A search running above an earlier answer of the Duplicates page, on one line: a small spinner, what
// the search does, and Stop.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace sorvik {

class ScanProgress;

class SearchProgressLine : public QWidget
{
    Q_OBJECT
public:
    SearchProgressLine(ScanProgress &progress, std::function<void()> stop, QWidget *parent = nullptr);

    QLabel *title() const { return m_title; }
    QPushButton *stopButton() const { return m_stop; }

private:
    ScanProgress &m_progress;
    QLabel *m_title;
    QPushButton *m_stop;
};

} // namespace sorvik
