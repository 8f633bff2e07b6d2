/*
 * Turns the text of a desktop entry into a map of keys and answers questions about it. load()
 * reads the file and hands its text to parse(), which keeps only named applications; parse()
 * relies on parseAnyType() for the line-by-line work. value() is the base of the other lookups,
 * and program() takes the Exec line apart each time it is called.
 */
#include "engine/apps/DesktopEntry.h"

#include "engine/core/FileUtil.h"

#include <sstream>

namespace sorvik::engine {

std::string DesktopEntry::value(const std::string &key) const
{
    // A missing key and a key with an empty value look the same to the caller.
    const auto it = keys.find(key);
    return it == keys.end() ? std::string() : it->second;
}

bool DesktopEntry::flag(const std::string &key) const
{
    return value(key) == "true";
}

std::string DesktopEntry::program() const
{
    const std::string exec = value("Exec");
    std::string word;
    bool quoted = false;
    // Quotes group blanks into the word, and a backslash escapes the next character only inside
    // them: "/opt/My App/run" %U, quoted like this, gives /opt/My App/run.
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (c == '\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) {
            // Blanks before the first word are skipped; the first one after it ends the scan.
            if (!word.empty())
                break;
            continue;
        }
        word += c;
    }
    // "env VAR=x program" starts many entries: the program is the first word after the settings.
    if (word == "env" || word == "/usr/bin/env") {
        // The line is read again, split at blanks without regard to quotes. Settings and options
        // are passed over, so "env LANG=C notes %f" gives "notes".
        std::istringstream words(exec);
        std::string w;
        words >> w;
        while (words >> w) {
            if (w.find('=') == std::string::npos && w.rfind('-', 0) != 0)
                return w;
        }
        return {};
    }
    return word;
}

std::optional<DesktopEntry> DesktopEntry::parse(const std::string &text, const std::filesystem::path &file,
                                                const std::string &id)
{
    DesktopEntry entry = parseAnyType(text, file, id);
    if (entry.value("Type") != "Application" || entry.value("Name").empty())
        return std::nullopt;
    return entry;
}

DesktopEntry DesktopEntry::parseAnyType(const std::string &text, const std::filesystem::path &file,
                                        const std::string &id)
{
    DesktopEntry entry { file, id, {} };
    std::istringstream lines(text);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // The header must match exactly. Any other group switches reading off, so the Name or
            // Exec of an extra action can't pass for the app's own.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        // The first '=' splits the line, so a value may hold more of them: "Exec = env A=1 notes"
        // gives the key "Exec" and the value "env A=1 notes".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        std::string value = line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        entry.keys.emplace(std::move(key), std::move(value)); // the first of repeated keys counts
    }
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::load(const std::filesystem::path &file, const std::string &id)
{
    const auto text = readWholeFile(file);
    if (!text)
        return std::nullopt;
    return parse(*text, file, id);
}

} // namespace sorvik::engine
