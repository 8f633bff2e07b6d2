#pragma once
// Which kind of file a name is, from its extension: the kinds a search can be narrowed to.

#include <string_view>

namespace sorvik::engine {

class FileKinds
{
public:
    // "video", "audio", "images", "documents", "archives", "disk_images", "code", "apps", "app_data" or "other".
    static std::string_view classify(std::string_view name);
    static bool isKnown(std::string_view kind);
};

} // namespace sorvik::engine
