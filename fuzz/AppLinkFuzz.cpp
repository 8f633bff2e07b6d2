// The line a later launch sends to the running app, and every deep link in it as the app's router
// reads it.
#include "platform/instance/AppMessage.h"
#include "shared/links/DeepLink.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void route(std::string_view url)
{
    using namespace sorvik::deeplink;
    (void)fromURL(url);
    (void)searchText(url);
    (void)scanPath(url);
    (void)staysInBackground(url);
    (void)isRefresh(url);
    (void)skippedCategories(url);
    // Which paths are folders is the machine's business: both answers are tried.
    (void)sorvik::deeplink::route(url, [](const std::string &) { return true; });
    (void)sorvik::deeplink::route(url, [](const std::string &) { return false; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (const auto urls = sorvik::platform::AppMessage::decode(line)) {
        for (const QString &url : *urls)
            route(url.toStdString());
    }
    route(std::string_view(reinterpret_cast<const char *>(data), size));
    return 0;
}
