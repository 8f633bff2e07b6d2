#pragma once
// A running deletion: what it does now ("Deleting… 3 of 10", or the page's own words before the
// engine's first deleting step), a bar that fills when the total is known, and Stop. A page's bottom bar
// shows it on one line; a card as a column of its own (the text in the headline font over a thin bar and
// the card's lines), Stop beside it. Redraws at most every 100 ms however fast the engine reports.

#include "SorvikKit/channel/ProgressEvent.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace sorvik {

class ScanProgress;

class DeletingProgress : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarWidth = 240;

    enum class Shape { line, card };

    // What the line says, in the page's words.
    struct Words
    {
        // Before the engine's first deleting step: "Checking the copies…".
        QString waiting;
        // While it deletes, with the done and the total count: "Deleting… %1 of %2". Empty: the waiting
        // words throughout, beside a bar that never fills.
        QString counting;
    };

    // The usual line: the page's waiting words, then "Deleting… <done> of <total>".
    static Words deleting(const QString &waiting);
    // The status text for the latest progress event; absent counters count as 0.
    static QString statusText(const Words &words, const std::optional<ProgressEvent> &latest);

    DeletingProgress(ScanProgress &progress, Words words, std::function<void()> stop, QWidget *parent = nullptr,
                     Shape shape = Shape::line);

    QLabel *status() const { return m_status; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *stopButton() const { return m_stop; }

    // Reads the latest event now.
    void refresh();
    // A line of the card's own under the bar.
    void addLine(QWidget *line);

private:
    ScanProgress &m_progress;
    Words m_words;
    QLabel *m_status;
    QProgressBar *m_bar;
    QPushButton *m_stop;
    QVBoxLayout *m_lines = nullptr;
};

} // namespace sorvik
