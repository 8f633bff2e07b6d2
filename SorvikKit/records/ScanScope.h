#pragma once
// What a scan covers: the whole startup drive or one folder; the arguments that name it to the engine,
// the title and symbol the app shows for it, and the choice kept in the preferences.

#include <string>
#include <string_view>
#include <vector>

namespace sorvik {

class SettingsStore;

struct ScanScope
{
    enum class Kind { drive, folder };

    static constexpr std::string_view kDefaultsKey = "DiskSorvikScope";

    Kind kind = Kind::drive;
    std::string folder; // the folder's path when kind is folder

    static ScanScope drive() { return {}; }
    static ScanScope forFolder(std::string path) { return { Kind::folder, std::move(path) }; }
    // The user's home folder.
    static ScanScope home() { return forFolder(homeDirectory()); }

    // $HOME, else the password database's entry for this user.
    static std::string homeDirectory();
    // The root file system's label, else "Computer". Reads the mount table.
    static std::string startupVolumeName();

    // Appended to every command that reads the saved scan: --scope drive, or --path <folder>.
    std::vector<std::string> arguments() const;

    // The volume's name for the drive (and the root folder); "Home" for the home folder, however its path
    // is spelled; else the folder's own name. Reads the file system.
    std::string title() const;
    // The same with the home folder and the startup volume's name given.
    std::string title(std::string_view home, std::string_view volumeName) const;
    // The title as the app shows it: on one line, its control and format characters written out.
    std::string shownTitle() const;
    std::string shownTitle(std::string_view home, std::string_view volumeName) const;
    // The symbol drawn beside the title: "internaldrive", "house" for a folder titled "Home", else "folder".
    std::string symbolName() const { return symbolFor(title()); }
    std::string symbolFor(std::string_view title) const;

    // The saved choice: "drive", or a path that must still name a folder; anything else is the drive.
    static ScanScope load(const SettingsStore &settings);
    void save(SettingsStore &settings) const;

    bool operator==(const ScanScope &) const = default;
};

} // namespace sorvik
