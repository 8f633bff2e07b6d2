#pragma once
// For an agent that keeps its rules in its own settings: where to paste the note, and the note in a
// framed box with a copy button.

#include <QWidget>

namespace sorvik {

class CopyButton;

class PasteNote : public QWidget
{
    Q_OBJECT
public:
    PasteNote(const QString &agent, const QString &text, QWidget *parent = nullptr);

    CopyButton *copy() const { return m_copy; }

private:
    CopyButton *m_copy;
};

} // namespace sorvik
