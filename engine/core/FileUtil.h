#pragma once
// Small file helpers the engine's writers share: atomic replacement and whole-file reads.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>

namespace sorvik::engine {

// The file's bytes; none when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path &path);

// Replaces path with contents through a temporary file in the same folder and rename(2), so a reader
// sees the old or the new file, never half of one. Keeps the old file's mode when there was one; a new
// file gets newFileMode less the umask.
// A symbolic link is followed and its target replaced. Returns false (and leaves the old file) when
// anything fails.
bool writeFileAtomically(const std::filesystem::path &path, std::string_view contents, mode_t newFileMode = 0644);

// Opens a regular file for reading, whatever the length of its path: a path too long to open by name is
// opened folder by folder from "/". Nothing is followed through a link at the last part, and anything
// but a regular file (a pipe that would wait for a writer, a device) is refused before and after the
// open. The access time is left alone where the user may ask for that. -1 when refused or failed;
// *st receives the file's status.
int openRegularFile(const std::string &path, struct stat *st = nullptr);

// True when any extent of the open file is shared with other data (a reflinked copy or a snapshot):
// deleting the file then frees nothing of that extent while the other holder stays.
bool sharesExtents(int fd);
// The same for a regular file by path; false when it cannot be opened.
bool sharesExtents(const std::string &path);

// Removes "<file>.tmp-<pid>" files beside file that a process which no longer runs left behind
// (a scan killed before it could clean up). Files of running processes are left alone.
void removeStaleTemporaries(const std::filesystem::path &file);

} // namespace sorvik::engine
