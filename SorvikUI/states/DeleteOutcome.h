#pragma once
// How a deletion of a page ended, in its bottom bar (or its card) until the user clicks Done: a headline
// (what was freed, or "Delete Failed") and, when there is one, a note in the secondary colour beneath it;
// a page may add lines of its own under the note.

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;
class QPushButton;

namespace sorvik {

class DeleteOutcome : public QWidget
{
    Q_OBJECT
public:
    // A card's outcome keeps more room before its bordered Done.
    enum class Shape { line, card };

    explicit DeleteOutcome(std::function<void()> done, QWidget *parent = nullptr, Shape shape = Shape::line);

    // An empty note hides its line.
    void setOutcome(const QString &title, const QString &note);
    // A line of the page's own under the note, in the same column.
    void addLine(QWidget *line);

    QLabel *title() const { return m_title; }
    QLabel *note() const { return m_note; }
    QPushButton *doneButton() const { return m_done; }

private:
    QLabel *m_title;
    QLabel *m_note;
    QVBoxLayout *m_lines;
    QPushButton *m_done;
};

} // namespace sorvik
