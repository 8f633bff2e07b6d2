#pragma once
// The children's name records of a scan, kept in an unlinked temporary file between the walk and the
// writing of the index, so that a scan's memory does not grow with its names. Each worker appends
// through its own buffer, flushed with one pwrite into a stretch of the file it reserved alone; the
// index writer reads the records back with pread through a few windows, one for each stretch being
// read, so the file is read about once and in order (mapping it instead would count its pages in the
// process's resident memory).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sorvik::engine {

class NameFile
{
public:
    // A worker's buffer is part of the walk's peak memory, once per core: small pieces cost a write
    // each but little memory, and as the workers' stretches then follow each other in about the order
    // their folders were read, reading back stays close to one pass from start to end.
    static constexpr std::size_t kBuffer = std::size_t(64) << 10;
    static constexpr std::size_t kWindow = std::size_t(64) << 10;

    // Null when no unlinked file can be made in any of dirs (tried in order).
    static std::unique_ptr<NameFile> create(const std::vector<std::string> &dirs, std::size_t buffer = kBuffer);
    ~NameFile();
    NameFile(const NameFile &) = delete;
    NameFile &operator=(const NameFile &) = delete;

    // The first write error, as a sentence; empty while every write succeeded.
    std::string error() const;

    // One thread's way in. Not safe to share between threads; destroy all before reading.
    class Appender
    {
    public:
        explicit Appender(NameFile &file);
        Appender(Appender &&) = default;
        // Adds the bytes and sets where they lie in the file; false when the file cannot be written.
        bool add(const char *data, std::size_t size, std::uint64_t &offset);
        // Writes out what is buffered and frees the buffer; false on a write error.
        bool flush();

    private:
        NameFile *m_file;
        std::unique_ptr<char[]> m_buffer;
        std::uint64_t m_base = 0; // where the buffer's stretch starts in the file
        std::size_t m_used = 0;
        std::size_t m_room = 0; // bytes the stretch holds; 0 until one is reserved
    };

    // Reads records back, best in about the order they were added by each appender.
    class Reader
    {
    public:
        // Reads through `streams` windows of `window` bytes (at least one).
        Reader(const NameFile &file, std::size_t streams, std::size_t window = kWindow);
        // The bytes [offset, offset + size), valid until the next call; null when they cannot be read
        // (errno says why).
        const char *get(std::uint64_t offset, std::uint64_t size);

    private:
        struct Window
        {
            std::unique_ptr<char[]> bytes;
            std::uint64_t start = 0;
            std::size_t size = 0;
            std::uint64_t used = 0; // when the window last served, for choosing one to refill
        };
        bool fill(char *into, std::uint64_t offset, std::size_t want, std::size_t least, std::size_t &got);

        const NameFile &m_file;
        std::size_t m_window;
        std::vector<Window> m_windows;
        std::vector<char> m_large; // a record longer than a window
        std::uint64_t m_calls = 0;
    };

    // How many appenders were made: the number of stretches written at once, and so of windows worth
    // keeping when reading back.
    std::size_t appenders() const { return m_appenders.load(); }

private:
    NameFile(int fd, std::string dir, std::size_t buffer);
    std::uint64_t reserve(std::size_t size);
    bool writeAt(const char *data, std::size_t size, std::uint64_t offset);

    int m_fd;
    std::string m_dir;
    std::size_t m_buffer;
    std::atomic<std::size_t> m_appenders { 0 };
    std::atomic<std::uint64_t> m_end { 0 };
    std::atomic<int> m_errno { 0 };
};

} // namespace sorvik::engine
