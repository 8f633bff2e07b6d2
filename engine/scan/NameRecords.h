#pragma once
// Entry names as the index stores them: one record per entry, in id order, holding how many leading
// bytes the name shares with the previous entry's name, the length of the rest (LEB128) and the rest.
// Every 16th entry and every folder's first child share nothing, so a name is found by decoding at most
// 15 records after the nearest restart, and a folder's records can be written on their own.

#include "engine/scan/EntryKinds.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace sorvik::engine {

struct NameRecords
{
    static constexpr NodeId kRestartEvery = 16;
    static constexpr std::size_t kMaxShared = 255;

    static bool restartsAt(NodeId id) { return id % kRestartEvery == 0; }

    // Appends the record of name (id) after the record of previous; previous is ignored at a restart.
    static void append(std::string &out, std::string_view previous, std::string_view name, bool restart)
    {
        std::size_t shared = 0;
        if (!restart) {
            const std::size_t most = std::min({ previous.size(), name.size(), kMaxShared });
            while (shared < most && previous[shared] == name[shared])
                ++shared;
        }
        out += static_cast<char>(shared);
        std::uint64_t rest = name.size() - shared;
        do {
            const auto byte = static_cast<std::uint8_t>(rest & 0x7F);
            rest >>= 7;
            out += static_cast<char>(rest ? byte | 0x80 : byte);
        } while (rest);
        out.append(name.substr(shared));
    }

    // Reads the record at `at` after a name of previousLength bytes: the bytes it shares with that
    // name and the rest it adds; false when the record does not lie inside [at, end) or shares more
    // than the previous name has.
    static bool read(const char *&at, const char *end, std::size_t previousLength, std::size_t &shared,
                     std::string_view &rest)
    {
        if (at >= end)
            return false;
        shared = static_cast<std::uint8_t>(*at++);
        std::uint64_t restLength = 0;
        for (unsigned shift = 0;; shift += 7) {
            if (at >= end || shift > 28)
                return false;
            const auto byte = static_cast<std::uint8_t>(*at++);
            restLength |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80))
                break;
        }
        if (shared > previousLength || restLength > static_cast<std::uint64_t>(end - at))
            return false;
        rest = std::string_view(at, static_cast<std::size_t>(restLength));
        at += restLength;
        return true;
    }

    // Decodes the record at `at` into name (which holds the previous name); false as read() is.
    static bool next(const char *&at, const char *end, std::string &name)
    {
        std::size_t shared = 0;
        std::string_view rest;
        if (!read(at, end, name.size(), shared, rest))
            return false;
        name.resize(shared);
        name.append(rest);
        return true;
    }
};

} // namespace sorvik::engine
