#include "system/NvmeAdmin.h"

#include <fcntl.h>
#include <linux/nvme_ioctl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvik {
namespace {

constexpr std::uint8_t kGetLogPage = 0x02;
constexpr std::uint8_t kIdentify = 0x06;
constexpr std::uint32_t kSmartLog = 0x02;
constexpr std::uint32_t kAllNamespaces = 0xFFFFFFFF;
constexpr std::uint32_t kIdentifyController = 1;

// Runs one admin command that reads size bytes; the kernel answers 0 for success, a positive NVMe
// status or a negative error otherwise.
std::optional<std::vector<std::uint8_t>> adminRead(const std::filesystem::path &controller, nvme_admin_cmd command,
                                                   std::size_t size)
{
    const int fd = ::open(controller.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(size, 0);
    command.addr = reinterpret_cast<std::uintptr_t>(data.data());
    command.data_len = static_cast<std::uint32_t>(size);
    const int result = ::ioctl(fd, NVME_IOCTL_ADMIN_CMD, &command);
    ::close(fd);
    if (result != 0)
        return std::nullopt;
    return data;
}

} // namespace

std::optional<std::vector<std::uint8_t>> NvmeAdmin::smartLog(const std::filesystem::path &controller)
{
    constexpr std::size_t size = 512;
    nvme_admin_cmd command = {};
    command.opcode = kGetLogPage;
    command.nsid = kAllNamespaces;
    // Number of dwords minus one in the upper half, the log page id in the lower byte.
    command.cdw10 = ((size / 4 - 1) << 16) | kSmartLog;
    return adminRead(controller, command, size);
}

std::optional<std::vector<std::uint8_t>> NvmeAdmin::identifyController(const std::filesystem::path &controller)
{
    nvme_admin_cmd command = {};
    command.opcode = kIdentify;
    command.cdw10 = kIdentifyController;
    return adminRead(controller, command, 4096);
}

} // namespace sorvik
