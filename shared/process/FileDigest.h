#pragma once
// The SHA-256 of a file read through an open descriptor, so the bytes hashed are the bytes of the file
// that descriptor names, whatever happens to its path meanwhile.

#include <optional>
#include <string>

namespace sorvik {

struct FileDigest
{
    // Lower-case hexadecimal; none when the descriptor cannot be read to its end.
    static std::optional<std::string> sha256(int fd);
};

} // namespace sorvik
