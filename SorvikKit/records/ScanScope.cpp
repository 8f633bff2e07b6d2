/*
 * Names a scan's scope for the engine, for the user and for the settings store. The titles without
 * parameters look up the home folder and volume name, then hand over to the overloads that take
 * them. Loading falls back to the whole drive whenever the stored value cannot be used.
 */
#include "SorvikKit/records/ScanScope.h"

#include "shared/settings/SettingsStore.h"
#include "shared/text/PathText.h"
#include "shared/volumes/StartupDrive.h"

#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace sorvik {
namespace {

constexpr std::string_view kDriveValue = "drive";

// "." and ".." resolved and a trailing separator dropped, without following links.
std::string standardised(std::string_view path)
{
    // "/home/u/../u/" becomes "/home/u/" and then "/home/u". The size test keeps the root as "/"
    // instead of emptying it.
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

} // namespace

std::string ScanScope::homeDirectory()
{
    // A HOME that is set but empty counts as unset.
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

std::string ScanScope::startupVolumeName()
{
    const VolumeSystem system;
    return StartupDrive::name(StartupDrive::readMounts(system), system.devRoot);
}

std::vector<std::string> ScanScope::arguments() const
{
    if (kind == Kind::drive)
        return { "--scope", std::string(kDriveValue) };
    return { "--path", folder };
}

std::string ScanScope::title() const
{
    // The mount table is read only when the title can need the volume's name; this condition must
    // cover each case where the overload below uses it.
    const bool namesVolume = kind == Kind::drive || standardised(folder) == "/";
    return title(homeDirectory(), namesVolume ? startupVolumeName() : std::string());
}

std::string ScanScope::title(std::string_view home, std::string_view volumeName) const
{
    if (kind == Kind::drive)
        return std::string(volumeName);
    const std::string path = standardised(folder);
    // Home is tested before the root, so a home folder of "/" is titled "Home" and not after the
    // volume.
    if (path == standardised(home))
        return "Home";
    if (path == "/")
        return std::string(volumeName);
    const std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? folder : name;
}

std::string ScanScope::shownTitle() const
{
    return PathText::shown(title());
}

std::string ScanScope::shownTitle(std::string_view home, std::string_view volumeName) const
{
    return PathText::shown(title(home, volumeName));
}

std::string ScanScope::symbolFor(std::string_view title) const
{
    if (kind == Kind::drive)
        return "internaldrive";
    return title == "Home" ? "house" : "folder";
}

ScanScope ScanScope::load(const SettingsStore &settings)
{
    const auto saved = settings.string(kDefaultsKey);
    if (!saved || *saved == kDriveValue)
        return drive();
    // With the error code, a path that cannot be examined gives false instead of throwing. The
    // stored value is left as it is, so the folder is chosen again on a later load once it is
    // back.
    std::error_code error;
    if (std::filesystem::is_directory(*saved, error))
        return forFolder(*saved);
    return drive();
}

void ScanScope::save(SettingsStore &settings) const
{
    settings.set(kDefaultsKey, kind == Kind::drive ? std::string(kDriveValue) : folder);
}

} // namespace sorvik
