#pragma once
// A full-area message of the Apps page: a title, a sentence and at most one button, centred. The same
// view stands for the states around the list (no scan, a failed load, no apps) and, with a turning
// indicator and no title, for a load or a scan under way.

#include <QWidget>

class QLabel;
class QPushButton;

namespace sorvik {

class Spinner;

class AppsMessage : public QWidget
{
    Q_OBJECT
public:
    explicit AppsMessage(QWidget *parent = nullptr);

    // Shows a message; an empty action hides the button.
    void show(const QString &title, const QString &message, const QString &action = {});
    // Only the indicator, with an optional line below it.
    void showBusy(const QString &line = {});

    QLabel *title() const { return m_title; }
    QLabel *message() const { return m_message; }
    QPushButton *action() const { return m_action; }
    Spinner *indicator() const { return m_busy; }

private:
    QLabel *m_title;
    QLabel *m_message;
    QPushButton *m_action;
    Spinner *m_busy;
};

} // namespace sorvik
