#pragma once
// The lines the app and the privileged helper exchange on the helper's socket: one JSON object per line,
// each carrying "v":1. The app asks {"call":"version"} and {"call":"run","task":ID}; the helper answers
// {"version":TEXT}, {"output":TEXT}, {"error":CODE} or {"cancelled":true}.

#include "shared/helper/HelperRequests.h"

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct HelperWire
{
    static constexpr int kVersion = 1;

    struct Request
    {
        enum class Call { version, run };
        Call call = Call::version;
        std::string task; // as the caller sent it; run only
        bool operator==(const Request &) const = default;
    };

    // At most one of the four is set in a reply the helper writes.
    struct Reply
    {
        std::optional<std::string> version;
        std::optional<std::string> output;
        std::optional<std::string> error; // a HelperError's raw text, or a code this build does not know
        bool cancelled = false;
        bool operator==(const Reply &) const = default;
    };

    // Each line ends with its line feed.
    static std::string versionRequest();
    static std::string runRequest(std::string_view task);
    static std::string versionReply(std::string_view text);
    static std::string outcomeReply(const HelperRequests::Outcome &outcome);

    // Lines without their line feed; none when the line is not a record of this version.
    static std::optional<Request> parseRequest(std::string_view line);
    static std::optional<Reply> parseReply(std::string_view line);
};

} // namespace sorvik
