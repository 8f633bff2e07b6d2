#pragma once
// What the activity views show in place of raw processes: an app, a tool run from a shell, a
// service, the system as a whole, or the process itself.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct ProcessGroup
{
    enum class Kind { app, tool, service, process };

    std::string id;
    std::string name;
    Kind kind = Kind::process;
    std::optional<std::string> bundlePath; // apps: the desktop file's name ("org.gnome.Terminal.desktop")
    std::optional<std::string> host; // tools: the app whose shell started the tool

    static std::string_view kindText(Kind kind);
    static std::optional<Kind> kindFromText(std::string_view text);

    bool operator==(const ProcessGroup &) const = default;
};

} // namespace sorvik

template<> struct std::hash<sorvik::ProcessGroup>
{
    std::size_t operator()(const sorvik::ProcessGroup &g) const noexcept
    {
        std::size_t h = std::hash<std::string>()(g.id);
        const auto mix = [&h](std::size_t v) {
            h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        };
        mix(std::hash<std::string>()(g.name));
        mix(std::hash<std::string_view>()(sorvik::ProcessGroup::kindText(g.kind)));
        mix(g.bundlePath ? 1 : 0);
        if (g.bundlePath)
            mix(std::hash<std::string>()(*g.bundlePath));
        mix(g.host ? 1 : 0);
        if (g.host)
            mix(std::hash<std::string>()(*g.host));
        return h;
    }
};
