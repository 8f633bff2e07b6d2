#pragma once
// Preferences of one domain in a JSON file that several processes share
// (<directory>/<domain>.json). Values keep their type: text, flag and number as JSON, data as
// {"data": "<base64>"}. A write locks <domain>.lock, re-reads the file, changes its one key and
// replaces the file atomically, so two processes writing different keys never lose each other's
// change. A write that cannot be made that way (no lock, a file that cannot be read, a value JSON
// cannot hold, a replace that fails) leaves the file and the value as they were and returns false.
// Reads come from the copy taken at the last load, write or synchronize.

#include "shared/core/Environment.h"
#include "shared/settings/SettingsStore.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace sorvik {

class FileSettingsStore final : public SettingsStore
{
public:
    FileSettingsStore(std::filesystem::path directory, std::string domain);

    // ${XDG_CONFIG_HOME:-~/.config}/com.qetra.DiskSorvik (absolute paths only); none without either,
    // rather than a folder other users share.
    static std::optional<std::filesystem::path> defaultDirectory(const Environment &environment = currentEnvironment());
    // What a program says when there is no default directory, before it stops.
    static constexpr std::string_view kNoDefaultDirectory =
        "There is no folder for the settings: set HOME or XDG_CONFIG_HOME to an absolute path.";

    std::optional<PropertyValue> value(std::string_view key) const override;
    bool set(std::string_view key, std::optional<PropertyValue> value) override;
    void synchronize() override;

    const std::filesystem::path &filePath() const { return m_file; }

private:
    std::filesystem::path m_directory;
    std::filesystem::path m_file;
    std::filesystem::path m_lockFile;
    mutable std::mutex m_mutex;
    PropertyDictionary m_values;
};

} // namespace sorvik
