#pragma once
// The rows of the apps table: the store's apps whose name contains the search text, in the table's
// sort, with a tick column for the apps that can be uninstalled. Ticks and the list live in the apps
// store; the model only shows them and hands a tick back as a toggle.

#include <QAbstractTableModel>
#include <QCollator>

#include <vector>

namespace sorvik {

class AppIcons;
class AppsStore;
struct InstalledApp;

class AppsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { tick, name, version, size, columnCount_ };
    // The app's id (its path text) for any cell of its row.
    static constexpr int kIdRole = Qt::UserRole + 1;

    AppsTableModel(AppsStore &apps, AppIcons &icons, QObject *parent = nullptr);

    void setSearch(const QString &text);
    const QString &search() const { return m_search; }
    Column sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The row of an app id, or -1 when the rows do not hold it.
    int rowOf(const std::string &id) const;
    const InstalledApp &appAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Whether the app's name holds the search text, letter case ignored as the locale does.
    static bool matches(const InstalledApp &app, const QString &search);

private:
    void rebuild();
    bool before(const InstalledApp &a, const InstalledApp &b) const;

    AppsStore &m_apps;
    AppIcons &m_icons;
    QString m_search;
    Column m_sortColumn = size;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    QCollator m_collator;
    std::vector<std::size_t> m_rows; // indexes into the store's apps
};

} // namespace sorvik
