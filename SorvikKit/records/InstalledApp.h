#pragma once
// Installed apps as the engine measures them, one app's details with the data it keeps elsewhere
// (its leftovers), and the uninstall sheet's choice of what to remove with each app.

#include "SorvikKit/records/PathValue.h"
#include "shared/core/JsonDecode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

struct InstalledApp
{
    std::string name;
    std::optional<std::string> bundleId;
    std::optional<std::string> version;
    PathValue path;
    bool system = false;
    std::uint64_t allocatedBytes = 0;
    std::uint64_t leftoverBytes = 0;
    std::uint64_t leftoverCount = 0;
    std::uint64_t totalBytes = 0;

    const std::string &id() const { return path.display; }
    // How the engine's app and uninstall commands are told which app: its path, unless that text is
    // not exact, then its bundle id or name.
    std::string engineTarget() const;

    // `app` with the scope arguments, and the target after "--" so a name like "--all" stays an operand.
    std::vector<std::string> detailsArguments(const std::vector<std::string> &scope) const;

    friend bool operator==(const InstalledApp &, const InstalledApp &) = default;
};

struct Leftover
{
    enum class Confidence { high, medium, low, other };

    PathValue path;
    std::string location;
    Confidence confidence = Confidence::other;
    std::string evidence;
    std::uint64_t allocatedBytes = 0;
    bool needsAdmin = false;
    bool shared = false;

    const std::string &id() const { return path.display; }
    std::optional<std::string> caution() const;
    bool isTickedByDefault() const;
    bool isSelectable() const;

    friend bool operator==(const Leftover &, const Leftover &) = default;
};

inline constexpr std::array<json::EnumName<Leftover::Confidence>, 4> kLeftoverConfidenceNames { {
    { "high", Leftover::Confidence::high },
    { "medium", Leftover::Confidence::medium },
    { "low", Leftover::Confidence::low },
    { "other", Leftover::Confidence::other },
} };

struct AppDetails
{
    InstalledApp app;
    std::vector<Leftover> leftovers;
    std::uint64_t estimatedFreedBytes = 0;

    friend bool operator==(const AppDetails &, const AppDetails &) = default;
};

// What goes with one app when it is uninstalled. Built from the app's details, changed by ticking.
struct UninstallChoice
{
    AppDetails details;
    std::set<std::string> ticked;

    UninstallChoice() = default;
    explicit UninstallChoice(AppDetails appDetails);

    bool isTicked(const Leftover &leftover) const;
    UninstallChoice toggling(const Leftover &leftover) const;
    // Display paths to remove, app first. An app path that is not exact is left out: the app is then
    // named by its engine target alone.
    std::vector<std::string> paths() const;
    std::uint64_t selectedBytes() const;
    // `uninstall --yes --progress`, the scope, then "--" and the target with the paths.
    std::vector<std::string> arguments(const std::vector<std::string> &scope) const;

    friend bool operator==(const UninstallChoice &, const UninstallChoice &) = default;
};

void fromJson(const json::Json &j, InstalledApp &out);
void fromJson(const json::Json &j, Leftover::Confidence &out);
void fromJson(const json::Json &j, Leftover &out);
void fromJson(const json::Json &j, AppDetails &out);

} // namespace sorvik
