#pragma once
// A page's search field: the magnifier, the prompt, and a clear button while there is text. Screen
// readers hear it as "Search" with its prompt, its magnifier as "Search" and its clear button as "Clear".

#include <QLineEdit>

namespace sorvik {

class SearchEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SearchEdit(QWidget *parent = nullptr);

    void setPrompt(const QString &prompt);
    // The button that empties the field, shown while there is text.
    QAction *clearAction() const;
};

} // namespace sorvik
