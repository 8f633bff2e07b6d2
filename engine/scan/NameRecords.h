#pragma once
// Entry names as the index stores them: one record per entry, in id order, holding how many leading
// bytes the name shares with the previous entry's name (one byte), then one byte with how many trailing
// bytes it shares with that name (high four bits) and the length of the rest (low four bits; 15 means
// the length minus 15 follows as LEB128), then the rest. Numbered names of one kind ("IMG_0041.JPG",
// "IMG_0042.JPG") so keep only the digits that change. Every 16th entry and every folder's first child
// share nothing, so a name is found by decoding at most 15 records after the nearest restart, and a
// folder's records can be written on their own.

#include "engine/scan/EntryKinds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::engine {

struct NameRecords
{
    static constexpr NodeId kRestartEvery = 16;
    static constexpr std::size_t kMaxShared = 255;
    static constexpr std::size_t kMaxSuffix = 15;
    static constexpr unsigned kLongRest = 15;

    static bool restartsAt(NodeId id) { return id % kRestartEvery == 0; }

    // Appends the record of name (id) after the record of previous; previous is ignored at a restart.
    static void append(std::string &out, std::string_view previous, std::string_view name, bool restart)
    {
        std::size_t shared = 0, suffix = 0;
        if (!restart) {
            const std::size_t most = std::min({ previous.size(), name.size(), kMaxShared });
            while (shared < most && previous[shared] == name[shared])
                ++shared;
            const std::size_t tail = std::min({ previous.size(), name.size() - shared, kMaxSuffix });
            while (suffix < tail && previous[previous.size() - 1 - suffix] == name[name.size() - 1 - suffix])
                ++suffix;
        }
        const std::size_t restLength = name.size() - shared - suffix;
        out += static_cast<char>(shared);
        out += static_cast<char>(suffix << 4 | std::min<std::size_t>(restLength, kLongRest));
        if (restLength >= kLongRest) {
            std::uint64_t more = restLength - kLongRest;
            do {
                const auto byte = static_cast<std::uint8_t>(more & 0x7F);
                more >>= 7;
                out += static_cast<char>(more ? byte | 0x80 : byte);
            } while (more);
        }
        out.append(name.substr(shared, restLength));
    }

    // Reads the record at `at` after a name of previousLength bytes: the leading and trailing bytes it
    // shares with that name and the rest it adds between them; false when the record does not lie inside
    // [at, end) or shares more than the previous name has.
    static bool read(const char *&at, const char *end, std::size_t previousLength, std::size_t &shared,
                     std::size_t &suffix, std::string_view &rest)
    {
        if (end - at < 2)
            return false;
        shared = static_cast<std::uint8_t>(at[0]);
        const auto lengths = static_cast<std::uint8_t>(at[1]);
        at += 2;
        suffix = lengths >> 4;
        std::uint64_t restLength = lengths & 0x0F;
        if (restLength == kLongRest) {
            std::uint64_t more = 0;
            for (unsigned shift = 0;; shift += 7) {
                if (at >= end || shift > 28)
                    return false;
                const auto byte = static_cast<std::uint8_t>(*at++);
                more |= std::uint64_t(byte & 0x7F) << shift;
                if (!(byte & 0x80))
                    break;
            }
            restLength += more;
        }
        if (shared > previousLength || suffix > previousLength || restLength > static_cast<std::uint64_t>(end - at))
            return false;
        rest = std::string_view(at, static_cast<std::size_t>(restLength));
        at += restLength;
        return true;
    }

    // A name decoded in place, for reading many records in a row: the buffer keeps 16 bytes of room
    // after the name, so the parts of a record are copied in pieces of a fixed size.
    struct Buffer
    {
        std::vector<char> bytes = std::vector<char>(256 + 16);
        std::size_t size = 0;
        std::string_view view() const { return { bytes.data(), size }; }
    };

    // Decodes the record at `at` into name (which holds the previous name); false as read() is. Reads up
    // to 15 bytes past a record's end, so at least 16 bytes of the caller's memory must follow `end`.
    static bool next(const char *&at, const char *end, Buffer &name)
    {
        std::size_t shared = 0, suffix = 0;
        std::string_view rest;
        if (!read(at, end, name.size, shared, suffix, rest))
            return false;
        const std::size_t length = shared + rest.size() + suffix;
        if (name.bytes.size() < length + 16)
            name.bytes.resize(std::max(length + 16, name.bytes.size() * 2));
        char *p = name.bytes.data();
        char tail[16];
        std::memcpy(tail, p + name.size - suffix, 16);
        for (std::size_t i = 0; i < rest.size(); i += 16)
            std::memcpy(p + shared + i, rest.data() + i, 16);
        std::memcpy(p + shared + rest.size(), tail, 16);
        name.size = length;
        return true;
    }
};

} // namespace sorvik::engine
