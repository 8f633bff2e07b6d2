#pragma once
// The content of an approval panel: who asks and what for, the list of what the engine wants to delete
// or run grouped by how safe it is, what stays, and the footer with the two answers, the progress
// while the engine works, or its final sentence. It draws one ConfirmPanelModel and keeps no state of
// its own.

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace sorvik {

class ConfirmListModel;
class ConfirmListView;
class ConfirmPanelModel;
class ProminentButton;
class Spinner;

class ConfirmPanelView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 640;

    // Without a list height the list takes its natural height and does not scroll; with one it
    // scrolls inside exactly that height.
    explicit ConfirmPanelView(ConfirmPanelModel &model, std::optional<int> listHeight = std::nullopt,
                              QWidget *parent = nullptr);

    void setListHeight(std::optional<int> height);
    // The height of the list at its natural size, of the whole content at the panel's width, and of
    // everything but the list.
    int naturalListHeight() const;
    int contentHeight() const;
    int frameHeight() const;

    ConfirmListView *list() const { return m_list; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *titleLine();
    QWidget *requesterLine();
    QWidget *footer();
    QWidget *divider();
    void applyColors();
    void refresh();

    ConfirmPanelModel &m_model;
    ConfirmListModel *m_listModel;
    ConfirmListView *m_list = nullptr;
    std::optional<int> m_listHeight;
    QLabel *m_title = nullptr;
    QLabel *m_sentence = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_hint = nullptr;
    Spinner *m_spinner = nullptr;
    QLabel *m_working = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_decline = nullptr;
    ProminentButton *m_delete = nullptr;
    std::vector<QWidget *> m_dividers;
};

} // namespace sorvik
