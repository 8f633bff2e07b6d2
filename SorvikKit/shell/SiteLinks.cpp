/*
 * Joins the site host and a fixed path into an https address; only the change log can also carry a
 * fragment.
 */
#include "SorvikKit/shell/SiteLinks.h"

#include "SorvikKit/channel/SorvikKit.h"

#include <QString>
#include <QUrl>

namespace sorvik {
namespace {

// The path must bring its own leading slash, as none is added.
std::string page(std::string_view path)
{
    return "https://" + std::string(SorvikKit::kSiteHost) + std::string(path);
}

} // namespace

std::string SiteLinks::docs()
{
    return page("/docs");
}

std::string SiteLinks::cli()
{
    return page("/docs/cli");
}

std::string SiteLinks::changelog()
{
    return page("/changelog");
}

std::string SiteLinks::privacy()
{
    return page("/privacy");
}

std::string SiteLinks::support()
{
    return page("/support");
}

std::string SiteLinks::changelog(std::string_view fragment)
{
    QUrl url(QString::fromStdString(changelog()));
    // Decoded mode takes a percent sign literally: "50%" ends up as "#50%25".
    url.setFragment(QString::fromUtf8(fragment.data(), qsizetype(fragment.size())), QUrl::DecodedMode);
    if (!url.isValid())
        return changelog();
    return url.toString(QUrl::FullyEncoded).toStdString();
}

} // namespace sorvik
