#pragma once
// The bar at the foot of the Optimize page: before a run, how many fixes and tasks are ticked and which,
// and the Fix button (asking first when a task interrupts something); during a run, which one is being
// fixed out of how many, and Stop.

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QPushButton;

namespace sorvik {

class MaintenanceStore;
class Spinner;
class ThemedLabel;

class FixBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinimumHeight = 48;

    explicit FixBar(MaintenanceStore &store, QWidget *parent = nullptr);

    // The ticked checks worth fixing in checkup order, then the ticked tasks in list order.
    static std::vector<std::string> selectedIds(const MaintenanceStore &store);
    static QString title(const std::string &id, const MaintenanceStore &store);
    // What a ticked task interrupts, as one line for the confirmation; none for anything else.
    static std::optional<QString> notice(const std::string &id, const MaintenanceStore &store);
    static QString progressText(const MaintenanceStore &store);

    void refresh();
    // The Fix button's action: asks first when a notice applies, else fixes at once.
    void fixSelected();

    QPushButton *fixButton() const { return m_fix; }
    QPushButton *stopButton() const { return m_stop; }
    ThemedLabel *countLabel() const { return m_count; }
    ThemedLabel *namesLabel() const { return m_names; }
    ThemedLabel *progressLabel() const { return m_progress; }
    ThemedLabel *runningLabel() const { return m_runningName; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The ticked names on one line, cut at the end when they do not fit.
    void elideNames();

    MaintenanceStore &m_store;
    QWidget *m_selectionRow;
    ThemedLabel *m_count;
    ThemedLabel *m_names;
    QString m_fullNames;
    QPushButton *m_fix;
    QWidget *m_runRow;
    ThemedLabel *m_progress;
    ThemedLabel *m_runningName;
    QPushButton *m_stop;
};

} // namespace sorvik
