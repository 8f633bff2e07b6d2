#pragma once
// The row of folders above the folder browser, from the scan's root to the folder on screen, each with
// its icon and separated by chevrons. Earlier folders are buttons that go back to them; the last one is
// the folder on screen. A drive scan also gets "Categories", which leaves the browser.

#include "Disk_Sorvik/overview/Crumb.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;

namespace sorvik {

class PathBar : public QWidget
{
    Q_OBJECT
public:
    // go takes the depth of the crumb clicked; without backToCategories there is no Categories button.
    PathBar(std::function<void(int)> go, std::function<void()> backToCategories, QWidget *parent = nullptr);

    void setCrumbs(std::vector<Crumb> crumbs);
    const std::vector<Crumb> &crumbs() const { return m_crumbs; }
    // The crumbs that go back, in order (all but the last).
    QList<QAbstractButton *> buttons() const { return m_buttons; }
    // The chevrons drawn, one before every crumb but the first.
    int chevrons() const { return m_chevrons; }
    QWidget *current() const { return m_current; }
    QPushButton *categories() const { return m_categories; }

private:
    QWidget *crumbLabel(const Crumb &crumb, bool current);
    // Puts the crumbs, then Categories, where the bar stands in the Tab order.
    void orderForTab();

    std::function<void(int)> m_go;
    std::vector<Crumb> m_crumbs;
    QHBoxLayout *m_row;
    QList<QAbstractButton *> m_buttons;
    QWidget *m_current = nullptr;
    int m_chevrons = 0;
    QPushButton *m_categories = nullptr;
};

} // namespace sorvik
