#pragma once
// The keys of a freedesktop desktop entry's [Desktop Entry] group that tell what an app is.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorvik::engine {

struct DesktopEntry
{
    std::filesystem::path file;
    std::string id; // desktop-file id: the file name without ".desktop"
    std::map<std::string, std::string> keys;

    std::string value(const std::string &key) const;
    bool flag(const std::string &key) const;
    // The program of Exec (its first word, quotes removed); empty when there is none.
    std::string program() const;

    // Parses the file; none when it is not a desktop entry of an application.
    static std::optional<DesktopEntry> load(const std::filesystem::path &file, const std::string &id);
    static std::optional<DesktopEntry> parse(const std::string &text, const std::filesystem::path &file,
                                             const std::string &id);
    // The keys of any entry (a link, a directory, an application without a name).
    static DesktopEntry parseAnyType(const std::string &text, const std::filesystem::path &file, const std::string &id);
};

} // namespace sorvik::engine
