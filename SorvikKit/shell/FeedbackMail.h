#pragma once
// The feedback mail the user's mail app is handed: its subject, the line that names the app, system and
// computer versions, the body, and the mailto: link that carries all three.

#include <optional>
#include <string>
#include <string_view>

namespace sorvik {

struct FeedbackMail
{
    static constexpr std::string_view subject = "Disk Sorvik feedback";
    // Where feedback goes.
    static constexpr std::string_view address = "feedback@disksorvik.qetra.com";

    // Empty once white space and line breaks are trimmed from both ends.
    static bool isBlank(std::string_view text);
    // White space and line breaks removed from both ends.
    static std::string trimmed(std::string_view text);

    // "Disk Sorvik 3.2 (41) · Debian GNU/Linux 12 (bookworm) · ThinkPad X1": the build only when it is
    // not empty and differs from the version, the model only when it is not empty.
    static std::string versionsLine(std::string_view app, std::string_view build, std::string_view system,
                                    std::string_view model);
    // The trimmed message, then a blank line and the versions line when one is given.
    static std::string body(std::string_view message, const std::optional<std::string> &versions);
    // "mailto:<to>?subject=…&body=…" with every line break sent as CR LF and everything but letters,
    // digits and "-._~" (and "@" in the address) percent-encoded; none for an empty address.
    static std::optional<std::string> url(std::string_view to, std::string_view subject, std::string_view body);
};

} // namespace sorvik
