/*
 * Builds the app's links and reads them back. The parsers all go through split, which rejects
 * malformed text and cuts a link into a scheme, a host and decoded query items. fromURL turns the
 * host into a destination, the option parsers pick out single query items, and route combines
 * their answers into one Request, or an empty one when the link is refused. Each parser takes the
 * whole link and splits it anew, so they share no state and need no order of calls.
 */
#include "shared/links/DeepLink.h"

#include <algorithm>
#include <cctype>

#include <sys/stat.h>

namespace sorvik::deeplink {
namespace {

struct QueryItem
{
    // Name and value are both stored already percent-decoded.
    std::string name;
    std::optional<std::string> value; // absent when the item has no "="
};

// The parts of a link the parsers look at, split the way a standard URL parser splits them.
struct Components
{
    std::string scheme;
    // Absent when the link has no "//" or nothing is left once user and port are cut off.
    std::optional<std::string> host;
    // Absent without a "?"; a bare "?" gives one item with an empty name and no value.
    std::optional<std::vector<QueryItem>> query;
};

bool isSchemeChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Gives 0 to 15, or -1 for anything that is not a hexadecimal digit, so callers test for a
// negative result.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up do not count as control characters, so UTF-8 text passes.
    return byte < 0x20 || byte == 0x7F;
}

// Characters a link may hold as they stand; anything else must be percent-encoded.
bool isLinkChar(char c)
{
    static constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=%";
    return std::isalnum(static_cast<unsigned char>(c)) || kAllowed.find(c) != std::string_view::npos;
}

bool isWellFormed(std::string_view url)
{
    for (std::size_t i = 0; i < url.size(); ++i) {
        if (!isLinkChar(url[i]))
            return false;
        // Both digits must lie inside the text: for "%4" the size is 2 and i + 2 is 2, so it is
        // refused, while "%2F" passes.
        if (url[i] == '%' && (i + 2 >= url.size() || hexValue(url[i + 1]) < 0 || hexValue(url[i + 2]) < 0))
            return false;
    }
    return true;
}

// Decodes in a single pass and never looks at its own output again: "%2541" becomes "%41", not
// "A". A "+" stays a plus sign.
std::string percentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Cuts at "&" and the first "=" before decoding, so an encoded "%26" or "%3D" stays part of the
// text. "a=1&b&c=x=y" gives a with "1", b without a value and c with "x=y".
std::vector<QueryItem> queryItems(std::string_view query)
{
    std::vector<QueryItem> items;
    std::size_t start = 0;
    while (true) {
        const auto end = query.find('&', start);
        const std::string_view item = query.substr(start, end == std::string_view::npos ? end : end - start);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos)
            items.push_back({ percentDecode(item), std::nullopt });
        else
            items.push_back({ percentDecode(item.substr(0, equals)), percentDecode(item.substr(equals + 1)) });
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return items;
}

std::optional<Components> split(std::string_view url)
{
    if (!isWellFormed(url))
        return std::nullopt;
    const auto colon = url.find(':');
    // A scheme needs at least one character before the colon and must begin with a letter.
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0])) ||
        !std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeChar))
        return std::nullopt;

    Components parts;
    parts.scheme = std::string(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    // The fragment goes first, because a "?" behind the "#" belongs to the fragment and must not
    // start a query.
    if (const auto hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = queryItems(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    if (rest.substr(0, 2) == "//") {
        std::string_view authority = rest.substr(
            2, rest.find('/', 2) == std::string_view::npos ? std::string_view::npos : rest.find('/', 2) - 2);
        // The user part has to go before the port, since it may hold a colon too: "me:pw@scan:80"
        // becomes "scan:80" and then "scan". Looking for the port first in "me:pw@scan" would
        // leave "me".
        if (const auto at = authority.rfind('@'); at != std::string_view::npos)
            authority = authority.substr(at + 1);
        if (const auto port = authority.rfind(':'); port != std::string_view::npos)
            authority = authority.substr(0, port);
        if (!authority.empty())
            parts.host = percentDecode(authority);
    }
    return parts;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Returns a pointer into parts, so parts must outlive its use. Names are compared exactly, case
// included, and the first of several equal names wins.
const QueryItem *firstItem(const Components &parts, std::string_view name)
{
    if (!parts.query)
        return nullptr;
    for (const QueryItem &item : *parts.query) {
        if (item.name == name)
            return &item;
    }
    return nullptr;
}

// Unlike firstItem, looks at every item of that name: "refresh=0&refresh=1" counts as set. An item
// without "=" never equals "1".
bool anyItemIsOne(std::string_view url, std::string_view name)
{
    const auto parts = split(url);
    if (!parts || !parts->query)
        return false;
    return std::any_of(parts->query->begin(), parts->query->end(),
                       [&](const QueryItem &item) { return item.name == name && item.value == "1"; });
}

// Encodes what the query syntax would otherwise read as structure; the comma stays literal.
std::string encodeQueryValue(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kLiteral = "-._~!$'()*,;:@/?";
    std::string out;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || kLiteral.find(c) != std::string_view::npos) {
            out += c;
        } else {
            // Unsigned, so that the shift gives an index of 0 to 15: "&" is 0x26 and becomes
            // "%26". Multi-byte characters are encoded byte by byte.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

} // namespace

std::string url(DeepLink link)
{
    return std::string(scheme) + "://" + std::string(rawValue(link));
}

std::string backgroundScanURL()
{
    // This exact combination, without a path, is what route lets stay in the background.
    return url(DeepLink::scan) + "?background=1&refresh=1";
}

std::string cleanURL(const std::set<std::string> &skipped)
{
    if (skipped.empty())
        return url(DeepLink::clean);
    std::string joined;
    // The separator is added only once joined holds text, so the ids "b" and "a" give "a,b".
    for (const std::string &id : skipped) // a std::set iterates in ascending order
        joined += (joined.empty() ? "" : ",") + encodeQueryValue(id);
    return url(DeepLink::clean) + "?skip=" + joined;
}

std::optional<DeepLink> fromURL(std::string_view url)
{
    const auto parts = split(url);
    if (!parts || lower(parts->scheme) != scheme || !parts->host)
        return std::nullopt;
    return fromRaw(lower(*parts->host));
}

std::optional<std::string> searchText(std::string_view url)
{
    if (fromURL(url) != DeepLink::search)
        return std::nullopt;
    // Dereferenced below without a test: fromURL has already split this same text successfully.
    const auto parts = split(url);
    const QueryItem *item = firstItem(*parts, "q");
    return item ? item->value : std::nullopt;
}

std::optional<std::string> scanPath(std::string_view url)
{
    if (fromURL(url) != DeepLink::scan)
        return std::nullopt;
    const auto parts = split(url);
    const QueryItem *item = firstItem(*parts, "path");
    // The value is decoded by now, so "%2Fhome" passes as "/home"; a relative or empty path does
    // not.
    if (!item || !item->value || item->value->empty() || item->value->front() != '/')
        return std::nullopt;
    // A decoded NUL would end the path early for the folder check, and other control characters have no
    // place in a path someone means to scan.
    if (std::any_of(item->value->begin(), item->value->end(), isControl))
        return std::nullopt;
    return item->value;
}

bool staysInBackground(std::string_view url)
{
    return anyItemIsOne(url, "background");
}

bool isRefresh(std::string_view url)
{
    return anyItemIsOne(url, "refresh");
}

std::set<std::string> skippedCategories(std::string_view url)
{
    std::set<std::string> skipped;
    if (fromURL(url) != DeepLink::clean)
        return skipped;
    const auto parts = split(url);
    const QueryItem *item = firstItem(*parts, "skip");
    if (!item || !item->value)
        return skipped;
    std::string_view value = *item->value;
    while (!value.empty()) {
        const auto comma = value.find(',');
        // Without a further comma, find gives npos and substr takes the whole rest. "a,,b,a" ends
        // as the set of a and b.
        const std::string_view piece = value.substr(0, comma);
        if (!piece.empty())
            skipped.emplace(piece);
        if (comma == std::string_view::npos)
            break;
        value = value.substr(comma + 1);
    }
    return skipped;
}

bool isExistingFolder(const std::string &path)
{
    struct stat info
    {
    };
    // stat follows links, so a link to a folder counts as one; a path that cannot be examined does
    // not.
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Request route(std::string_view url, const FolderCheck &isFolder)
{
    Request request;
    request.destination = fromURL(url);
    if (!request.destination)
        return request;
    request.isRefresh = isRefresh(url);
    request.searchText = searchText(url);
    request.skippedCategories = skippedCategories(url);
    request.scanPath = scanPath(url);

    const auto parts = split(url);
    // Tells a link without a path from one whose path scanPath rejected. "scan?path=docs" leaves
    // scanPath empty but is still refused, where a plain "scan" goes through.
    const bool namesPath = firstItem(*parts, "path") != nullptr;
    if (*request.destination == DeepLink::scan && namesPath && !(request.scanPath && isFolder(*request.scanPath))) {
        // A scan of something that is not an existing folder is refused, not widened to the whole drive.
        return Request {};
    }
    request.staysInBackground =
        *request.destination == DeepLink::scan && staysInBackground(url) && request.isRefresh && !namesPath;
    return request;
}

} // namespace sorvik::deeplink
