/*
 * Sorts file names into a fixed set of kinds by extension alone, without opening a file.
 * classify() looks the lowercased extension up in one shared table and falls back to `other`;
 * isKnown() checks a kind name against a separate list. The two must agree: a kind added to the
 * table but not to the list would be handed out by classify() and refused by isKnown().
 */
#include "engine/query/FileKinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_map>

namespace sorvik::engine {

namespace {

// The map is built at the first call and then only read. Its values are views of string literals,
// so what classify() returns stays valid for the whole run.
const std::unordered_map<std::string, std::string_view> &table()
{
    static const auto map = [] {
        std::unordered_map<std::string, std::string_view> m;
        const auto add = [&](std::string_view kind, std::initializer_list<const char *> exts) {
            // Keys must be in lower case and without the dot, as classify() looks them up that
            // way. emplace() keeps an existing entry, so an extension listed under two kinds stays
            // with the first.
            for (const char *e : exts)
                m.emplace(e, kind);
        };
        add("video", { "mp4", "mkv", "mov", "avi", "webm", "m4v", "mpg", "mpeg", "wmv", "flv", "3gp", "m2ts", "ogv" });
        add("audio", { "mp3", "flac", "wav", "ogg", "oga", "opus", "m4a", "aac", "wma", "aiff", "aif", "mid", "midi" });
        add("images", { "jpg", "jpeg", "png", "gif", "webp", "heic", "heif", "bmp", "tif", "tiff",
                        "svg", "raw",  "cr2", "nef", "arw",  "dng",  "psd",  "xcf", "ico", "avif" });
        add("documents",
            { "pdf", "doc", "docx", "odt", "rtf", "txt", "md", "xls", "xlsx", "ods", "csv", "ppt", "pptx", "odp",
              "epub", "tex", "pages", "numbers", "key" });
        add("archives", { "zip", "tar", "gz", "tgz", "bz2", "xz", "zst", "7z", "rar", "lz", "lzma", "cpio" });
        add("disk_images",
            { "iso", "img", "dmg", "qcow2", "vdi", "vmdk", "vhd", "vhdx", "deb", "rpm", "appimage", "flatpak",
              "flatpakref", "snap", "run", "msi", "exe" });
        add("code", { "c",    "h",     "cc",   "cpp",   "cxx",  "hpp",  "hh",    "py",  "js",  "mjs",  "ts",
                      "tsx",  "jsx",   "rs",   "go",    "java", "kt",   "swift", "rb",  "php", "sh",   "pl",
                      "cs",   "scala", "o",    "a",     "so",   "obj",  "class", "jar", "pyc", "wasm", "json",
                      "yaml", "yml",   "toml", "cmake", "mk",   "html", "css",   "sql" });
        add("apps", { "desktop" });
        add("app_data", { "sqlite", "sqlite3", "db", "ldb", "log", "cache", "dat", "pack", "idx" });
        return m;
    }();
    return map;
}

} // namespace

std::string_view FileKinds::classify(std::string_view name)
{
    // Only the last extension counts: `a.tar.gz` is looked up as `gz`. Names without a dot, with
    // their only dot in front like `.bashrc`, or ending in a dot have no extension and are
    // `other`.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return "other";
    std::string ext(name.substr(dot + 1));
    // The lambda takes an unsigned char because tolower() is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto &m = table();
    const auto it = m.find(ext);
    return it == m.end() ? std::string_view("other") : it->second;
}

bool FileKinds::isKnown(std::string_view kind)
{
    // The comparison is exact, so `Video` is not known. `other` is listed here although no table
    // entry has it.
    static constexpr std::array<std::string_view, 10> kinds = { "video",    "audio",       "images", "documents",
                                                                "archives", "disk_images", "code",   "apps",
                                                                "app_data", "other" };
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace sorvik::engine
