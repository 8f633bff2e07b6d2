#pragma once
// The names of the system and the computer that the feedback mail's versions line carries: the
// distribution's PRETTY_NAME (/etc/os-release, else /usr/lib/os-release) and the hardware model the
// firmware reports (/sys/devices/virtual/dmi/id/product_name), when readable.

#include <QString>

#include <optional>

namespace sorvik::platform {

class SystemInfo
{
public:
    SystemInfo() = delete;

    // root: where the file system starts ("/" normally; a fixture folder in tests).
    static QString systemName(const QString &root = QStringLiteral("/"));
    static std::optional<QString> hardwareModel(const QString &root = QStringLiteral("/"));

    // The value of one os-release line's assignment, its quotes and escapes resolved.
    static QString osReleaseValue(const QString &raw);
};

} // namespace sorvik::platform
