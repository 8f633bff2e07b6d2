#pragma once
// A file descriptor closed when its owner goes away, so early returns cannot leak it.

#include <unistd.h>
#include <utility>

namespace sorvik {

class OwnedFd
{
public:
    explicit OwnedFd(int fd = -1)
        : m_fd(fd)
    { }
    ~OwnedFd() { reset(); }
    OwnedFd(OwnedFd &&other) noexcept
        : m_fd(other.release())
    { }
    OwnedFd &operator=(OwnedFd &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    OwnedFd(const OwnedFd &) = delete;
    OwnedFd &operator=(const OwnedFd &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace sorvik
