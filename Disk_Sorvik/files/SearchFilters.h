#pragma once
// The row of filters under the search field: kind, size, modified and location menus, and the check box
// that also searches inside apps and packages. Each menu shows its current value, in blue while it is
// away from its default; every choice hands the store a changed query.

#include <QWidget>

class QCheckBox;
class QFileDialog;
class QMenu;

namespace sorvik {

class PullDownButton;
class SearchStore;

class SearchFilters : public QWidget
{
    Q_OBJECT
public:
    explicit SearchFilters(SearchStore &search, QWidget *parent = nullptr);

    PullDownButton *kindMenu() const { return m_kind; }
    PullDownButton *sizeMenu() const { return m_size; }
    PullDownButton *modifiedMenu() const { return m_modified; }
    PullDownButton *locationMenu() const { return m_location; }
    QCheckBox *packages() const { return m_packages; }

    // The folder chooser behind "Choose Folder…", shown window-modal; a confirmed folder becomes the
    // location. Returned so a caller can drive it.
    QFileDialog *chooseFolder();

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void buildKindMenu();
    void buildSizeMenu();
    void buildModifiedMenu();
    void rebuildLocationMenu();
    void setLabel(PullDownButton *menu, const std::string &title, bool away);

    SearchStore &m_search;
    PullDownButton *m_kind;
    PullDownButton *m_size;
    PullDownButton *m_modified;
    PullDownButton *m_location;
    QCheckBox *m_packages;
    std::string m_chosenFolder; // the folder item the location menu holds now
};

} // namespace sorvik
