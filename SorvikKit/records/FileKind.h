#pragma once
// The file kinds a search can be narrowed to and a hit classified as. Stored in recent searches and
// sent after `--kind` as its raw value.

#include "shared/core/JsonDecode.h"

#include <array>
#include <optional>
#include <string_view>

namespace sorvik {

enum class FileKind { video, audio, images, documents, archives, diskImages, code, apps, appData, other };

struct FileKindInfo
{
    FileKind kind;
    std::string_view raw;
    std::string_view title;
};

inline constexpr std::array<FileKindInfo, 10> kFileKinds { {
    { FileKind::video, "video", "Video" },
    { FileKind::audio, "audio", "Audio" },
    { FileKind::images, "images", "Images" },
    { FileKind::documents, "documents", "Documents" },
    { FileKind::archives, "archives", "Archives" },
    { FileKind::diskImages, "disk_images", "Disk images and installers" },
    { FileKind::code, "code", "Code and build files" },
    { FileKind::apps, "apps", "Apps" },
    { FileKind::appData, "app_data", "App data" },
    { FileKind::other, "other", "Other" },
} };

inline std::optional<FileKind> fileKindFromRaw(std::string_view raw)
{
    for (const auto &info : kFileKinds) {
        if (info.raw == raw)
            return info.kind;
    }
    return std::nullopt;
}

inline std::string_view rawValue(FileKind kind)
{
    return kFileKinds[static_cast<std::size_t>(kind)].raw;
}

inline std::string_view title(FileKind kind)
{
    return kFileKinds[static_cast<std::size_t>(kind)].title;
}

// Strict on its own: a word that is not a kind fails.
inline void fromJson(const json::Json &j, FileKind &out)
{
    std::string raw;
    json::read(j, raw);
    const auto kind = fileKindFromRaw(raw);
    if (!kind)
        json::fail("unknown file kind \"" + raw + "\"");
    out = *kind;
}

inline json::Json toJson(FileKind kind)
{
    return std::string(rawValue(kind));
}

} // namespace sorvik
