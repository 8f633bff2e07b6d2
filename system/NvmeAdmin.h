#pragma once
// The two admin commands the drive card needs from an NVMe controller (/dev/nvmeN): the SMART /
// Health Information log page and the identify controller data. The kernel allows them only with
// CAP_SYS_ADMIN, so an ordinary user gets none. Tests replace the readers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace sorvik {

struct NvmeAdmin
{
    using Read = std::function<std::optional<std::vector<std::uint8_t>>(const std::filesystem::path &controller)>;

    Read readSmartLog = smartLog;
    Read readIdentify = identifyController;

    // 512 bytes of log page 0x02 for all namespaces; none on any failure.
    static std::optional<std::vector<std::uint8_t>> smartLog(const std::filesystem::path &controller);
    // 4096 bytes of Identify with CNS 1; none on any failure.
    static std::optional<std::vector<std::uint8_t>> identifyController(const std::filesystem::path &controller);
};

} // namespace sorvik
