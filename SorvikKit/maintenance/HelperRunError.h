#pragma once
// Why an administrator task did not run through the helper, with the text shown under the task.

#include <string>

namespace sorvik {

struct HelperRunError
{
    enum class Kind { notAdded, notAuthorized, busy, noReply, versionMismatch, engineInvalid };

    Kind kind = Kind::noReply;
    std::string reason; // notAdded only: why the system did not add the helper

    static HelperRunError notAdded(std::string reason) { return { Kind::notAdded, std::move(reason) }; }
    static HelperRunError of(Kind kind) { return { kind, {} }; }

    std::string errorDescription() const;
    bool operator==(const HelperRunError &) const = default;
};

} // namespace sorvik
