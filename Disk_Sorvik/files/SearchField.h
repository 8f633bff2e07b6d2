#pragma once
// The Search page's field: the magnifier, the words of the query (every edit goes to the store, which
// searches after its debounce), a small spinner once a search has been out for a moment, and a clear
// button while there is text. Its border shows when it has the keyboard focus.

#include <QFrame>

class QLineEdit;
class QTimer;
class QToolButton;

namespace sorvik {

class SearchStore;

class SearchField : public QFrame
{
    Q_OBJECT
public:
    // A search shorter than this never shows the spinner.
    static constexpr int kSpinnerDelayMs = 300;

    explicit SearchField(SearchStore &search, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QToolButton *clearButton() const { return m_clear; }
    bool showsSpinner() const;
    void focusField();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void searchingChanged();
    void edited(const QString &text);
    void clear();

    SearchStore &m_search;
    QLineEdit *m_edit;
    QWidget *m_spinner;
    QToolButton *m_clear;
    QTimer *m_spinnerDelay;
    bool m_searching = false;
};

} // namespace sorvik
