#pragma once
// How a deletion of a page ended, in its bottom bar until the user clicks Done: a headline (what was
// freed, or "Delete Failed") and, when there is one, a note in the secondary colour beneath it.

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace sorvik {

class DeleteOutcome : public QWidget
{
    Q_OBJECT
public:
    explicit DeleteOutcome(std::function<void()> done, QWidget *parent = nullptr);

    // An empty note hides its line.
    void setOutcome(const QString &title, const QString &note);

    QLabel *title() const { return m_title; }
    QLabel *note() const { return m_note; }
    QPushButton *doneButton() const { return m_done; }

private:
    QLabel *m_title;
    QLabel *m_note;
    QPushButton *m_done;
};

} // namespace sorvik
