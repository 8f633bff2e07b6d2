#pragma once
// The placed widgets, remembered in the widget host's own preferences domain under one key, so they
// come back at the next login. A placement that cannot be read is skipped, never the whole list; an
// unknown change line falls back to the default.

#include "Disk_Sorvik_Widgets/host/WidgetPlacement.h"
#include "shared/settings/SettingsStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class WidgetPlacements
{
public:
    static constexpr std::string_view kDomain = "com.qetra.DiskSorvik.Widgets";
    static constexpr std::string_view kKey = "Placements";

    explicit WidgetPlacements(SettingsStore &store);

    std::vector<WidgetPlacement> load() const;
    void save(const std::vector<WidgetPlacement> &placements);

    static std::string encode(const std::vector<WidgetPlacement> &placements);
    static std::vector<WidgetPlacement> decode(std::string_view text);

private:
    SettingsStore &m_store;
};

} // namespace sorvik
