/*
 * Makes a uniquely named folder, and on destruction restores the owner's access to its subfolders
 * before removing the tree.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace sorvik::test {
namespace fs = std::filesystem;

namespace {

// Folders made unreadable by a test would stop remove_all; give the owner access back first.
void restoreAccess(const fs::path &root)
{
    std::error_code ec;
    ::chmod(root.c_str(), 0700);
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        // Runs before the iterator steps into the folder, so a locked one can be opened by then.
        // Symlinks are left out because chmod follows them and would change a folder outside the
        // tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            ::chmod(it->path().c_str(), 0700);
    }
}

} // namespace

TempDir::TempDir()
{
    // mkdtemp replaces the X's in place, so the pattern has to be a writable string, which then
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "sorvik-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // Errors are collected here and dropped, since a destructor must not throw.
    std::error_code ec;
    restoreAccess(m_path);
    fs::remove_all(m_path, ec);
}

fs::path TempDir::write(std::string_view relative, std::string_view contents) const
{
    // The name must be relative: joining an absolute path would discard m_path.
    const fs::path file = m_path / relative;
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file;
}

fs::path TempDir::mkdir(std::string_view relative) const
{
    const fs::path dir = m_path / relative;
    fs::create_directories(dir);
    return dir;
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

} // namespace sorvik::test
