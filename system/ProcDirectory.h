#pragma once
// An open process table (/proc or a fixture standing in for it). Files are read relative to the open
// folder, so a pass over hundreds of processes makes no path lookups from the root.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sorvik {

class ProcDirectory
{
public:
    explicit ProcDirectory(const std::filesystem::path &root);
    ~ProcDirectory();
    ProcDirectory(const ProcDirectory &) = delete;
    ProcDirectory &operator=(const ProcDirectory &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // The numeric entries in the order the table lists them; none when it cannot be listed.
    std::optional<std::vector<std::int32_t>> pids() const;

    // A small file read into buffer; none when it cannot be opened or read. The owner of the file
    // (for a process's files, the user the process runs as) is reported when asked for.
    std::optional<std::string_view> read(const std::string &relative, std::span<char> buffer,
                                         uid_t *owner = nullptr) const;
    // A file of any length, such as an argument vector.
    std::optional<std::string> readAll(const std::string &relative) const;
    std::optional<std::string> readLink(const std::string &relative) const;

private:
    int m_fd = -1;
};

} // namespace sorvik
