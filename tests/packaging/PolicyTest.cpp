/*
 * Matches the polkit policy file with the tasks PrivilegedHelper declares. policyActions() reads
 * the XML into a map from action id to its message and allow_ values. The test then looks up each
 * task's right in that map and compares the prompt and the rule.
 */
#include "shared/helper/PrivilegedHelper.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace sorvik;

namespace {

struct Action
{
    std::string message;
    std::map<std::string, std::string> defaults; // allow_any, allow_inactive, allow_active
};

// The id of the last "action" seen is kept in current, and the elements after it are filed under
// that id. An action gets its entry with its first message or allow_ value, so one with neither is
// not counted.
std::map<std::string, Action> policyActions()
{
    const std::string text = test::readFile(test::TestPaths::source() / "packaging/com.qetra.DiskSorvik.policy");
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    std::map<std::string, Action> actions;
    std::string current;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name().toString().toStdString();
        if (name == "action")
            current = xml.attributes().value("id").toString().toStdString();
        else if (name == "message")
            actions[current].message = xml.readElementText().toStdString();
        else if (name.starts_with("allow_"))
            actions[current].defaults[name] = xml.readElementText().toStdString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return actions;
}

TEST(Policy, OneAdministratorActionPerTaskWithItsPrompt)
{
    const auto actions = policyActions();
    // The count exposes an action that no task uses, which the lookups below would miss.
    EXPECT_EQ(actions.size(), PrivilegedHelper::tasks().size());
    // Compared as a whole map, so a missing or additional allow_ element fails as well as a
    // different rule.
    const std::map<std::string, std::string> everyTime { { "allow_any", std::string(PrivilegedHelper::rightRule) },
                                                         { "allow_inactive", std::string(PrivilegedHelper::rightRule) },
                                                         { "allow_active", std::string(PrivilegedHelper::rightRule) } };
    for (const auto &task : PrivilegedHelper::tasks()) {
        SCOPED_TRACE(task.id);
        const auto action = actions.find(task.right);
        ASSERT_NE(action, actions.end());
        EXPECT_EQ(action->second.message, task.prompt);
        EXPECT_EQ(action->second.defaults, everyTime);
    }
}

} // namespace
