#pragma once
// What a scan covers: the whole startup drive or one folder, and the arguments that name it to the engine.

#include <string>
#include <vector>

namespace sorvik {

struct ScanScope
{
    enum class Kind { drive, folder };

    Kind kind = Kind::drive;
    std::string folder; // the folder's path when kind is folder

    static ScanScope drive() { return {}; }
    static ScanScope forFolder(std::string path) { return { Kind::folder, std::move(path) }; }

    // Appended to every command that reads the saved scan: --scope drive, or --path <folder>.
    std::vector<std::string> arguments() const;

    bool operator==(const ScanScope &) const = default;
};

} // namespace sorvik
