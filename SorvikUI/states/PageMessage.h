#pragma once
// What stands in a page's content while it has nothing to list: the shared message view without the
// application icon (a title, a sentence and at most one button in the prominent style), or, during a
// wait, the small spinning indicator alone. The page gives the texts; the view holds nothing else.

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

namespace sorvik {

class MessageView;
class Spinner;

class PageMessage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpinnerSide = 20;

    explicit PageMessage(QWidget *parent = nullptr);

    // The message; an empty sentence takes no room, an empty action hides the button.
    void show(const QString &title, const QString &message, const QString &action = {});
    // The spinner alone.
    void showBusy();

    QLabel *title() const;
    QLabel *message() const;
    QPushButton *action() const { return m_action; }
    bool isBusy() const;

private:
    QPushButton *m_action;
    MessageView *m_view;
    Spinner *m_spinner;
    QStackedLayout *m_faces;
};

} // namespace sorvik
