/*
 * Builds the text of a feedback mail and packs it into a mailto: link. The body is trimmed before
 * the versions line is added, and the link normalises line breaks first and percent-encodes
 * second, since an encoded break could no longer be recognised.
 */
#include "SorvikKit/shell/FeedbackMail.h"

namespace sorvik {
namespace {

constexpr std::string_view kSpace = " \t\n\r\v\f";

// Compares plain ASCII ranges, so the locale has no say and every byte of a multi-byte UTF-8
// character counts as reserved.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~';
}

std::string percentEncoded(std::string_view text, bool keepAt)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // The unsigned value keeps the shift below within 0 to 15; a negative char would index
        // before the table. For example "é", bytes C3 A9, becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || (keepAt && c == '@')) {
            out += ch;
            continue;
        }
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

// CR LF and a lone CR become LF, then every LF becomes CR LF.
std::string crlfLines(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Drops the CR of a CR LF pair, because the LF on the next pass writes both characters;
        // otherwise one break would turn into two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

std::string FeedbackMail::trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kSpace);
    // Text of white space alone ends here, so the search from the back below is sure to find a
    // character.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kSpace);
    return std::string(text.substr(first, last - first + 1));
}

bool FeedbackMail::isBlank(std::string_view text)
{
    return text.find_first_not_of(kSpace) == std::string_view::npos;
}

std::string FeedbackMail::versionsLine(std::string_view app, std::string_view build, std::string_view system,
                                       std::string_view model)
{
    std::string line = "Disk Sorvik " + std::string(app);
    if (!build.empty() && build != app)
        line += " (" + std::string(build) + ")";
    line += " \u00B7 " + std::string(system);
    if (!model.empty())
        line += " \u00B7 " + std::string(model);
    return line;
}

std::string FeedbackMail::body(std::string_view message, const std::optional<std::string> &versions)
{
    std::string text = trimmed(message);
    if (versions)
        text += "\n\n" + *versions;
    return text;
}

std::optional<std::string> FeedbackMail::url(std::string_view to, std::string_view subject, std::string_view body)
{
    if (to.empty())
        return std::nullopt;
    // Encoding "&", "=" and "#" inside the subject and body keeps a message from ending its own
    // field early.
    return "mailto:" + percentEncoded(to, true) + "?subject=" + percentEncoded(crlfLines(subject), false) +
        "&body=" + percentEncoded(crlfLines(body), false);
}

} // namespace sorvik
