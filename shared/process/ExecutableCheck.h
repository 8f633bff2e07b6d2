#pragma once
// Decides whether a program file may be run by us: it must be the file we expect, byte for byte, and
// nobody but us or root may have been able to change or replace it. Works on an open descriptor, which
// is then what gets executed, so the file checked is the file that runs.

#include <optional>
#include <string>

namespace sorvik {

class ExecutableCheck
{
public:
    struct Rules
    {
        // The file's expected SHA-256, lower-case hexadecimal.
        std::string sha256;
        // Installed copies must belong to root; a build tree belongs to the developer.
        bool requireRootOwner = false;
    };

    // Opens path for reading and executing through the descriptor: close-on-exec, never through a link
    // at its end, and without waiting on a pipe planted there. -1 with errno set on failure.
    static int open(const std::string &path);

    // Why the file open as fd, opened from path, may not be run; none when it may. Checks that it is a
    // regular file owned by us or root and writable by nobody else, that the path still names that
    // file, that no folder above it could be changed by another user (a root-owned sticky folder such
    // as /tmp is safe), and that its contents hash to the expected value.
    static std::optional<std::string> refusal(int fd, const std::string &path, const Rules &rules);

    // True when the file starts with "#!": the interpreter then reopens it through /proc/self/fd, so
    // the descriptor must stay open in the child.
    static bool isScript(int fd);
};

} // namespace sorvik
