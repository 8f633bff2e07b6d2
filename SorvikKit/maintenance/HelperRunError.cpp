/*
 * Turns the kind of error into the text for the user; only notAdded also uses the reason.
 */
#include "SorvikKit/maintenance/HelperRunError.h"

namespace sorvik {

std::string HelperRunError::errorDescription() const
{
    switch (kind) {
    case Kind::notAdded:
        return "The system didn’t add the helper: " + reason;
    case Kind::notAuthorized:
        return "The system didn’t allow it.";
    case Kind::busy:
        return "Another administrator task is running.";
    case Kind::noReply:
        return "The helper didn’t answer. Try again.";
    case Kind::versionMismatch:
        return "The helper is restarting after an update. Try again in a minute.";
    case Kind::engineInvalid:
        return "Disk Sorvik’s engine failed its signature check. Reinstall Disk Sorvik.";
    }
    // Reached only if kind holds a value outside the enumeration. Without a default case, the
    // compiler can warn about a new kind that has no text.
    return {};
}

} // namespace sorvik
