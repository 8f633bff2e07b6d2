#pragma once
// A running deletion: what it does now ("Deleting… 3 of 10 · 1.2 GB freed", or the page's own words
// before the engine's first deleting step), a bar that fills with the items done (busy until the first
// one ends, so a single large folder still shows that work goes on), and Stop; once the user asked to
// quit, that the app quits when the deletion ends. A page's bottom bar shows it on one line; a card as a
// column of its own (the text in the headline font over a thin bar and the card's lines), Stop beside
// it. Redraws at most every 100 ms however fast the engine reports.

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

class JobCenter;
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
    // The status text for the latest progress event; absent counters count as 0; the bytes freed so far
    // follow the count once there are any, unless a line of its own says them (the card's).
    static QString statusText(const Words &words, const std::optional<ProgressEvent> &latest, bool withFreed = true);

    DeletingProgress(ScanProgress &progress, Words words, std::function<void()> stop, QWidget *parent = nullptr,
                     Shape shape = Shape::line);

    QLabel *status() const { return m_status; }
    QProgressBar *bar() const { return m_bar; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *quitNote() const { return m_quitNote; }

    // Reads the latest event now.
    void refresh();
    // A line of the card's own under the bar.
    void addLine(QWidget *line);
    // Says that the app quits when the deletion ends while the job centre says so.
    void followQuit(const JobCenter &jobs);

private:
    ScanProgress &m_progress;
    Words m_words;
    Shape m_shape;
    QLabel *m_status;
    QProgressBar *m_bar;
    QPushButton *m_stop;
    QLabel *m_quitNote;
    QVBoxLayout *m_lines = nullptr;
};

} // namespace sorvik
