#pragma once
// A centred message of a findings page in place of its list: a title, a sentence, and at most one
// button (Scan, Try Again, Restart) or a small progress indicator.

#include <QWidget>

class QPushButton;

namespace sorvik {

class Spinner;
class ThemedLabel;

class FindingsMessage : public QWidget
{
    Q_OBJECT
public:
    explicit FindingsMessage(QWidget *parent = nullptr);

    // Empty texts hide their line; an empty button title hides the button.
    void show(const QString &title, const QString &message, const QString &button = {}, bool busy = false);
    void setButtonEnabled(bool enabled);

    ThemedLabel *title() const { return m_title; }
    ThemedLabel *message() const { return m_message; }
    QPushButton *button() const { return m_button; }
    bool isBusy() const;

signals:
    void pressed();

private:
    ThemedLabel *m_title;
    ThemedLabel *m_message;
    QPushButton *m_button;
    Spinner *m_spinner;
};

} // namespace sorvik
