/*
 * Holds the current layout in memory and routes changes through publish, which replaces it and
 * emits the signal, followed by save, which encodes it into the preferences. The editing flag is
 * separate from this path and is not saved.
 */
#include "SorvikKit/overview/OverviewLayoutStore.h"

#include "shared/settings/SettingsStore.h"

namespace sorvik {
namespace {

// The layout is kept as data; a text under the key is someone else's and reads as nothing.
std::optional<std::string> storedData(const SettingsStore &defaults)
{
    const auto value = defaults.value(OverviewLayout::kDefaultsKey);
    // Other property types fail this lookup, and decode then supplies the default layout.
    const auto *data = value ? std::get_if<PropertyData>(&*value) : nullptr;
    if (!data)
        return std::nullopt;
    return std::string(data->bytes.begin(), data->bytes.end());
}

} // namespace

OverviewLayoutStore::OverviewLayoutStore(SettingsStore &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_layout(OverviewLayout::decode(storedData(defaults)))
{ }

// The transform reads the current layout and returns a new one, so the held layout is replaced
// only after it finishes. Directly connected slots run before the write.
void OverviewLayoutStore::update(const std::function<OverviewLayout(const OverviewLayout &)> &transform)
{
    publish(transform(m_layout));
    save();
}

void OverviewLayoutStore::save()
{
    const std::string json = m_layout.encode();
    m_defaults.set(OverviewLayout::kDefaultsKey, PropertyData { { json.begin(), json.end() } });
}

void OverviewLayoutStore::reset()
{
    publish(OverviewLayout::defaultLayout());
    save();
}

// Busy prevents editing from starting but does not end an edit already under way; endEditing has
// to be called for that.
void OverviewLayoutStore::beginEditing(bool busy)
{
    if (busy || m_isEditing)
        return;
    m_isEditing = true;
    emit editingChanged();
}

void OverviewLayoutStore::endEditing()
{
    if (!m_isEditing)
        return;
    m_isEditing = false;
    emit editingChanged();
}

void OverviewLayoutStore::publish(OverviewLayout layout)
{
    m_layout = std::move(layout);
    emit layoutChanged();
}

} // namespace sorvik

#include "moc_OverviewLayoutStore.cpp"
