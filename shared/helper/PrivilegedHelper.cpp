/*
 * Holds the fixed table of administrator tasks and derives from it the argument lists for the
 * authorisation check and the engine run. A client's text is only matched against the table; the
 * commands are built from the Task found there, not from what was sent. The last part turns client
 * text into a form that fits on one log line.
 */
#include "shared/helper/PrivilegedHelper.h"

#include <cstdio>

namespace sorvik {
namespace {

constexpr std::size_t kLoggedCharacters = 64;

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xE2 shifted right by 4 is 0xE, so three bytes. A
    // continuation byte (0x80 to 0xBF) matches no pattern and gives 0.
    const std::size_t length = lead < 0x80 ? 1
        : (lead >> 5) == 0x6               ? 2
        : (lead >> 4) == 0xE               ? 3
        : (lead >> 3) == 0x1E              ? 4
                                           : 0;
    // Guards the loop below against reading past the end when the text stops in the middle of a
    // sequence.
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

std::string escapedByte(unsigned char byte)
{
    switch (byte) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\\':
        return "\\\\";
    default: {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02X", byte);
        return text;
    }
    }
}

} // namespace

// Built once on first use and kept for the life of the process, so the reference stays valid.
const std::vector<PrivilegedHelper::Task> &PrivilegedHelper::tasks()
{
    static const std::vector<Task> kTasks {
        { "dns", "com.qetra.DiskSorvik.dns", "Disk Sorvik wants to flush the DNS cache." },
        { "spotlight", "com.qetra.DiskSorvik.spotlight", "Disk Sorvik wants to rebuild the file index." },
        { "icon-cache", "com.qetra.DiskSorvik.icon-cache", "Disk Sorvik wants to rebuild the icon cache." },
    };
    return kTasks;
}

std::optional<PrivilegedHelper::Task> PrivilegedHelper::task(std::string_view id)
{
    for (const Task &t : tasks()) {
        if (t.id == id)
            return t;
    }
    return std::nullopt;
}

std::filesystem::path PrivilegedHelper::appProgram(const std::filesystem::path &prefix)
{
    return prefix / "bin/disk-sorvik";
}

std::filesystem::path PrivilegedHelper::helperProgram(const std::filesystem::path &prefix)
{
    return prefix / "libexec/disk-sorvik/disk-sorvik-helper";
}

std::filesystem::path PrivilegedHelper::installedEngine(const std::filesystem::path &prefix)
{
    return prefix / "libexec/disk-sorvik/sorvik";
}

// The start time goes along with the process id because ids are reused: a new process that got the
// same id would not match. Each item is a separate argument, so no shell quoting is involved.
std::vector<std::string> PrivilegedHelper::authorizationCheck(const Task &task, pid_t pid, std::uint64_t startTime,
                                                              uid_t uid)
{
    return { "pkcheck",
             "--action-id",
             task.right,
             "--process",
             std::to_string(pid) + "," + std::to_string(startTime) + "," + std::to_string(uid),
             "--allow-user-interaction" };
}

std::vector<std::string> PrivilegedHelper::engineArguments(const Task &task)
{
    return { "maintain", task.id, "--yes", "--json" };
}

std::map<std::string, std::string> PrivilegedHelper::engineEnvironment(uid_t callerUID)
{
    // SUDO_UID tells the engine which user asked, since the process itself runs as root.
    return { { "PATH", kEngineSearchPath }, { "HOME", "/root" }, { "SUDO_UID", std::to_string(callerUID) } };
}

std::string PrivilegedHelper::loggableTaskText(std::string_view text)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    // The limit counts characters of the input, not of the output: an escaped byte counts once
    // although it may add four characters, as 0x07 does with \x07.
    for (; i < text.size() && characters < kLoggedCharacters; ++characters) {
        const std::size_t length = sequenceLength(text, i);
        const auto byte = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so that a typed backslash followed by n, logged as \\n,
        // cannot be mistaken for a real line feed, logged as \n. An invalid byte is consumed
        // alone, and decoding resumes at the next one.
        if (length == 0 || byte < 0x20 || byte == 0x7F || byte == '\\') {
            out += escapedByte(byte);
            ++i;
            continue;
        }
        // C1 controls (U+0080 to U+009F) are two bytes starting 0xC2.
        if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            out += escapedByte(byte) + escapedByte(static_cast<unsigned char>(text[i + 1]));
            i += 2;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    // Input is left over only when the limit ended the loop, so a text of exactly 64 characters
    // gets no ellipsis.
    if (i < text.size())
        out += "…";
    return out;
}

} // namespace sorvik
