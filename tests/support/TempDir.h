#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when the object dies.

#include <filesystem>
#include <string>
#include <string_view>

namespace sorvik::test {

class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    // Writes a file (creating its parent folders) and returns its path.
    std::filesystem::path write(std::string_view relative, std::string_view contents) const;
    // Creates a folder (and its parents) and returns its path.
    std::filesystem::path mkdir(std::string_view relative) const;

private:
    std::filesystem::path m_path;
};

// The whole contents of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path &path);

} // namespace sorvik::test
