#pragma once
// The toolbar's actions while the overview's cards are edited: "Add Card" (the hidden cards), "Reset to
// Default" (after asking) and "Done".

#include <QWidget>

class QPushButton;
class QToolButton;

namespace sorvik {

class OverviewLayoutStore;
class ProminentButton;

class EditOverviewActions : public QWidget
{
    Q_OBJECT
public:
    explicit EditOverviewActions(OverviewLayoutStore &store, QWidget *parent = nullptr);

    QToolButton *addCard() const { return m_addCard; }
    QPushButton *reset() const { return m_reset; }
    ProminentButton *done() const { return m_done; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void confirmReset();

    OverviewLayoutStore &m_store;
    QToolButton *m_addCard;
    QPushButton *m_reset;
    ProminentButton *m_done;
};

} // namespace sorvik
