#pragma once
// The apps installed for this user and the system, found from desktop entries, Flatpak and Snap, with
// the data each keeps in the home folder (its leftovers) and the data of apps that are gone.
//
// An app's path is what uninstalling removes: a Flatpak's deployment folder, an AppImage file, the
// desktop entry of an app installed by hand. Apps of the system package manager are `system` and are
// never removed by the engine.

#include "engine/apps/AppIcons.h"
#include "engine/core/Answer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

class InstalledApps
{
public:
    struct Roots
    {
        std::filesystem::path home;
        std::filesystem::path dataHome; // ~/.local/share
        std::filesystem::path configHome; // ~/.config
        std::filesystem::path cacheHome; // ~/.cache
        std::filesystem::path stateHome; // ~/.local/state
        std::vector<std::filesystem::path> dataDirs; // $XDG_DATA_DIRS
        std::filesystem::path systemFlatpak = "/var/lib/flatpak";
        std::filesystem::path snapRoot = "/snap";
    };

    enum class Kind { Package, UserFlatpak, SystemFlatpak, Snap, AppImage, UserApp };

    struct Leftover
    {
        std::filesystem::path path;
        std::string location;
        std::string confidence; // high, medium, low
        std::string evidence;
        std::uint64_t allocatedBytes = 0;
    };

    struct App
    {
        std::string name;
        std::optional<std::string> bundleId;
        std::optional<std::string> version;
        std::filesystem::path path;
        Kind kind = Kind::Package;
        std::filesystem::path desktopFile;
        bool hidden = false; // NoDisplay entries are listed only with --all
        std::uint64_t allocatedBytes = 0;
        std::vector<Leftover> leftovers;

        bool system() const { return kind == Kind::Package; }
        std::uint64_t leftoverBytes() const;
        Json toJson() const;
    };

    explicit InstalledApps(Roots roots);

    // Every app, sorted by name; sizes and leftovers measured.
    std::vector<App> list() const;
    // The app named by its path, desktop id, Flatpak id or name.
    std::optional<App> find(const std::string &target) const;
    // The `results` of `leftovers`: data of Flatpak and Snap apps no longer installed.
    Json removedAppLeftovers() const;

    static Json leftoverJson(const Leftover &leftover);

private:
    std::vector<App> discover() const;
    AppIcons icons() const;
    void measure(App &app, const AppIcons &icons) const;
    std::vector<Leftover> leftoversOf(const App &app, const AppIcons &icons) const;

    Roots m_roots;
};

} // namespace sorvik::engine
