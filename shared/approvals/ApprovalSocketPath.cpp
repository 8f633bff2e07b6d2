/*
 * Builds the approval socket's path from the environment: a data directory is chosen, its text is
 * hashed into a file name, and that name is put in the per-user temporary folder.
 */
#include "shared/approvals/ApprovalSocketPath.h"

#include "shared/ipc/UserTempDir.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace sorvik {

std::optional<std::string> ApprovalSocketPath::dataDirectory(const Environment &environment)
{
    namespace fs = std::filesystem;
    if (auto dir = environmentValue(environment, "SORVIK_DATA_DIR"))
        return dir;
    if (auto xdg = environmentValue(environment, "XDG_DATA_HOME"); xdg && fs::path(*xdg).is_absolute())
        return (fs::path(*xdg) / "sorvik").string();
    if (auto home = environmentValue(environment, "HOME"))
        return (fs::path(*home) / ".local/share/sorvik").string();
    return std::nullopt;
}

std::uint64_t ApprovalSocketPath::fnv1a(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        // Where char is signed, a byte of 0x80 or above would otherwise be sign-extended and flip
        // the upper bits of the hash, giving another name for the same path.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::string ApprovalSocketPath::fileName(std::string_view dataDirectory)
{
    // The name takes 7 + 16 + 5 = 28 characters and a terminator. Zero padding keeps that length
    // fixed whatever the hash.
    char name[64];
    std::snprintf(name, sizeof name, "sorvik-%016llx.sock", static_cast<unsigned long long>(fnv1a(dataDirectory)));
    return name;
}

std::optional<std::string> ApprovalSocketPath::socketPath(std::string_view dataDirectory,
                                                          const Environment &environment)
{
    const auto folder = UserTempDir::find(environment, ::geteuid());
    if (!folder)
        return std::nullopt;
    return (std::filesystem::path(*folder) / fileName(dataDirectory)).string();
}

std::optional<std::string> ApprovalSocketPath::forCurrentProcess()
{
    // One snapshot serves both steps, so directory and folder come from the same variables.
    const Environment environment = currentEnvironment();
    const auto dataDir = dataDirectory(environment);
    if (!dataDir)
        return std::nullopt;
    return socketPath(*dataDir, environment);
}

} // namespace sorvik
