/*
 * Pins the text of a feedback mail and the addresses of the site's pages. A mail is built in parts
 * that are tested apart: the versions line, the body that trims a message and appends that line,
 * and the mailto link that percent-encodes its parts. The functions are called without an object,
 * so the expectations do not depend on each other's order.
 */
#include "SorvikKit/shell/FeedbackMail.h"
#include "SorvikKit/shell/SiteLinks.h"

#include <gtest/gtest.h>

using namespace sorvik;

TEST(FeedbackMail, VersionsLine)
{
    struct Case
    {
        const char *app, *build, *system, *model, *line;
    };
    const Case cases[] = {
        { "3.2", "41", "Debian GNU/Linux 12 (bookworm)", "ThinkPad X1 Carbon",
          "Disk Sorvik 3.2 (41) \u00B7 Debian GNU/Linux 12 (bookworm) \u00B7 ThinkPad X1 Carbon" },
        // A build equal to the version is not repeated; no model, no third item.
        { "3.2", "3.2", "Fedora Linux 40", "", "Disk Sorvik 3.2 \u00B7 Fedora Linux 40" },
        { "?", "", "Linux", "", "Disk Sorvik ? \u00B7 Linux" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeedbackMail::versionsLine(c.app, c.build, c.system, c.model), c.line);
}

TEST(FeedbackMail, BodyIsTheTrimmedMessageAndTheVersions)
{
    EXPECT_EQ(FeedbackMail::body("  hello\n", std::nullopt), "hello");
    // The message is trimmed before the versions are added, so its own newline goes and exactly
    // one blank line parts the two.
    EXPECT_EQ(FeedbackMail::body("  hello\n", "V"), "hello\n\nV");
    // Blank lines inside stay.
    EXPECT_EQ(FeedbackMail::body("\n\tfirst\n\nsecond \n\n", std::nullopt), "first\n\nsecond");
    EXPECT_TRUE(FeedbackMail::isBlank(" \n\t\r\n"));
    EXPECT_FALSE(FeedbackMail::isBlank(" x "));
}

TEST(FeedbackMail, MailtoLinkEncodesEverythingButUnreservedCharacters)
{
    struct Case
    {
        const char *body, *encoded;
    };
    // Text outside ASCII is encoded byte by byte as UTF-8: U+00E4 is the bytes C3 A4 and gives
    // %C3%A4. An ampersand must become %26, or the rest of the message would be read as another
    // mailto field.
    const Case cases[] = {
        { "a b", "a%20b" },
        // Every line break arrives as CR LF.
        { "1\r2\n3\r\n4", "1%0D%0A2%0D%0A3%0D%0A4" },
        { "\u00E4+", "%C3%A4%2B" },
        { "-._~&=?#/@", "-._~%26%3D%3F%23%2F%40" },
        { "", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(FeedbackMail::url("feedback@disksorvik.qetra.com", "Disk Sorvik feedback", c.body),
                  std::string("mailto:feedback@disksorvik.qetra.com?subject=Disk%20Sorvik%20feedback&body=") +
                      c.encoded);
    }
    // The address keeps its at sign, and only that.
    EXPECT_EQ(FeedbackMail::url("a b@c", "s", "b"), "mailto:a%20b@c?subject=s&body=b");
    // Without a recipient the result is nullopt, not a link with an empty address.
    EXPECT_EQ(FeedbackMail::url("", "s", "b"), std::nullopt);
}

TEST(SiteLinks, PagesOfOurSiteAndTheChangelogAtAFragment)
{
    EXPECT_EQ(SiteLinks::docs(), "https://disksorvik.qetra.com/docs");
    EXPECT_EQ(SiteLinks::cli(), "https://disksorvik.qetra.com/docs/cli");
    EXPECT_EQ(SiteLinks::privacy(), "https://disksorvik.qetra.com/privacy");
    EXPECT_EQ(SiteLinks::support(), "https://disksorvik.qetra.com/support");
    EXPECT_EQ(SiteLinks::changelog("3.2"), "https://disksorvik.qetra.com/changelog#3.2");
    // The version is encoded for the fragment too, so its space becomes %20.
    EXPECT_EQ(SiteLinks::changelog("3.2 beta"), "https://disksorvik.qetra.com/changelog#3.2%20beta");
}
