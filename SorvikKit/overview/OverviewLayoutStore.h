#pragma once
// Owns the overview's card layout: read once from the preferences, published and then saved on every
// change, and whether the layout is being edited. Main thread only.

#include "SorvikKit/overview/OverviewLayout.h"

#include <QObject>

#include <functional>

namespace sorvik {

class SettingsStore;

class OverviewLayoutStore : public QObject
{
    Q_OBJECT
public:
    // Reads the stored layout; writes nothing until the first change.
    explicit OverviewLayoutStore(SettingsStore &defaults, QObject *parent = nullptr);

    const OverviewLayout &layout() const { return m_layout; }
    bool isEditing() const { return m_isEditing; }

    // Publishes the transformed layout, then saves it.
    void update(const std::function<OverviewLayout(const OverviewLayout &)> &transform);
    void save();
    void reset();
    // busy: a long job runs; the layout is not edited then.
    void beginEditing(bool busy);
    void endEditing();

signals:
    void layoutChanged();
    void editingChanged();

private:
    void publish(OverviewLayout layout);

    SettingsStore &m_defaults;
    OverviewLayout m_layout;
    bool m_isEditing = false;
};

} // namespace sorvik
