#pragma once
// The range of the monitor panel's activity graph; only the monitor reads and writes it.

#include "shared/core/JsonDecode.h"
#include "shared/settings/SettingsStore.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class MenuBarActivityRange { minute, hour };

namespace menubaractivityrange {

inline constexpr std::string_view defaultsKey = "DiskSorvikMenuBarActivityRange";
inline constexpr std::array<MenuBarActivityRange, 2> allCases { MenuBarActivityRange::minute,
                                                                MenuBarActivityRange::hour };
inline constexpr std::array<json::EnumName<MenuBarActivityRange>, 2> kNames {
    { { "minute", MenuBarActivityRange::minute }, { "hour", MenuBarActivityRange::hour } }
};

inline std::string_view rawValue(MenuBarActivityRange r)
{
    return json::enumRaw(r, kNames);
}
inline std::optional<MenuBarActivityRange> fromRaw(std::string_view text)
{
    return json::enumFromRaw(text, kNames);
}
inline std::string_view title(MenuBarActivityRange r)
{
    return r == MenuBarActivityRange::hour ? "Hour" : "Minute";
}

// The hour only when "hour" is stored; the minute otherwise.
inline MenuBarActivityRange read(const SettingsStore &store)
{
    return store.string(defaultsKey) == "hour" ? MenuBarActivityRange::hour : MenuBarActivityRange::minute;
}
inline void write(MenuBarActivityRange range, SettingsStore &store)
{
    store.set(defaultsKey, std::string(rawValue(range)));
}

} // namespace menubaractivityrange
} // namespace sorvik
