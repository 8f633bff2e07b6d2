#pragma once
// A private folder for harnesses whose decoder reads files: made once per fuzzing process, and the
// input written to a named file in it before each run.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sorvik::fuzz {

inline const std::filesystem::path &scratchFolder()
{
    // Never destroyed, so the removal at exit still knows the folder.
    static const std::filesystem::path *folder = [] {
        std::string name = (std::filesystem::temp_directory_path() / "sorvik-fuzz-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            std::abort();
        auto *made = new std::filesystem::path(name);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return made;
    }();
    return *folder;
}

inline void writeFile(const std::filesystem::path &file, const std::uint8_t *data, std::size_t size)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

} // namespace sorvik::fuzz
