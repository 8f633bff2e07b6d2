/*
 * Holds typed preferences in a dictionary behind a mutex, so several threads may share one store.
 * Nothing outlives the object, and set() cannot report failure.
 */
#pragma once
// Preferences kept in memory only: for tests and previews.

#include "shared/settings/SettingsStore.h"

#include <mutex>

namespace sorvik {

class MemorySettingsStore final : public SettingsStore
{
public:
    MemorySettingsStore() = default;
    explicit MemorySettingsStore(PropertyDictionary values)
        : m_values(std::move(values))
    { }

    std::optional<PropertyValue> value(std::string_view key) const override
    {
        std::lock_guard lock(m_mutex);
        auto found = m_values.find(key);
        return found == m_values.end() ? std::nullopt : std::optional<PropertyValue>(found->second);
    }

    bool set(std::string_view key, std::optional<PropertyValue> value) override
    {
        std::lock_guard lock(m_mutex);
        // No value means remove the key; removing one that is absent also succeeds.
        if (!value) {
            if (auto found = m_values.find(key); found != m_values.end())
                m_values.erase(found);
            return true;
        }
        // An existing value is replaced even when the new one has another type.
        m_values.insert_or_assign(std::string(key), std::move(*value));
        return true;
    }

private:
    mutable std::mutex m_mutex;
    PropertyDictionary m_values;
};

} // namespace sorvik
