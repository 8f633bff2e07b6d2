// Choosing among exclusive buttons, and switching a switch: a click and a screen reader's action choose
// alike, the owner hears each new choice once, and exactly one button of a group shows checked.

#include "tests/SorvikUI/KitTest.h"
#include "tests/support/AccessibleAction.h"

#include "SorvikUI/appearance/AppearancePicker.h"
#include "SorvikUI/appearance/AppearanceTile.h"
#include "SorvikUI/controls/ChoiceGroup.h"
#include "SorvikUI/controls/SegmentButton.h"
#include "SorvikUI/controls/SwitchButton.h"

#include <QHBoxLayout>
#include <QTest>

#include <functional>
#include <memory>

namespace sorvik {
namespace {

class ChoiceGroupTest : public test::KitTest
{
};

// One kind of choice control: its buttons, what its owner heard, and how the owner shows a choice.
struct Choices
{
    // Keeps the control alive. The button pointers and the show function refer to objects that
    // live with it, so they must not be used once it is gone.
    std::unique_ptr<QWidget> host;
    std::vector<QAbstractButton *> buttons;
    // Shared because a Choices is returned by value: the signal handler holds its own reference
    // and writes to the same list wherever the struct ends up.
    std::shared_ptr<std::vector<int>> heard = std::make_shared<std::vector<int>>();
    std::function<void(int)> show;
};

Choices appearanceTiles()
{
    Choices c;
    auto picker = std::make_unique<AppearancePicker>(AppAppearance::Choice::automatic);
    for (const auto option : appearancesetting::allCases)
        c.buttons.push_back(picker->tile(option));
    // Turns the choice into its position in allCases, which is also the tile's position in
    // buttons, so tiles and segments can be compared by the same plain numbers.
    QObject::connect(picker.get(), &AppearancePicker::picked, [heard = c.heard](AppAppearance::Choice choice) {
        for (std::size_t i = 0; i < appearancesetting::allCases.size(); ++i)
            if (appearancesetting::allCases[i] == choice)
                heard->push_back(int(i));
    });
    // The raw pointer has to be taken before the move below, which leaves picker empty. The widget
    // itself stays where it is, so the pointer remains good while host owns it.
    c.show = [p = picker.get()](int i) { p->setSelection(appearancesetting::allCases[std::size_t(i)]); };
    c.host = std::move(picker);
    return c;
}

Choices segments()
{
    Choices c;
    c.host = std::make_unique<QWidget>();
    auto *row = new QHBoxLayout(c.host.get());
    auto *group = new ChoiceGroup(c.host.get());
    const SegmentButton::Side sides[] = { SegmentButton::Side::leading, SegmentButton::Side::middle,
                                          SegmentButton::Side::trailing };
    for (int i = 0; i < 3; ++i) {
        auto *segment = new SegmentButton(QString::number(i), sides[i]);
        row->addWidget(segment);
        // The id is the button's position in buttons, so an id the owner hears and an index from
        // checked() mean the same button.
        group->addButton(segment, i);
        c.buttons.push_back(segment);
    }
    // Starting on the first segment makes acting on the third a real change.
    group->select(0);
    QObject::connect(group, &ChoiceGroup::chosen, [heard = c.heard](int id) { heard->push_back(id); });
    c.show = [group](int id) { group->select(id); };
    return c;
}

// Collects the positions of all checked buttons instead of stopping at the first, so a group
// showing none or two fails the comparison with a list of one.
std::vector<int> checked(const Choices &c)
{
    std::vector<int> on;
    for (std::size_t i = 0; i < c.buttons.size(); ++i)
        if (c.buttons[i]->isChecked())
            on.push_back(int(i));
    return on;
}

TEST_F(ChoiceGroupTest, ClickAndAccessibleActionChooseAlikeWithOneButtonChecked)
{
    const std::pair<const char *, std::function<Choices()>> kinds[] = {
        { "appearance tiles", appearanceTiles },
        { "segments", segments },
    };
    // Both ways take any button, so they can be crossed with both kinds of control.
    // doFirstAction() returns the name of the action it did, and an empty name means the button
    // offered none.
    const std::pair<const char *, std::function<void(QAbstractButton *)>> ways[] = {
        { "click", [](QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); } },
        { "accessible action", [](QAbstractButton *b) { EXPECT_FALSE(test::doFirstAction(b).isEmpty()); } },
    };
    for (const auto &[kind, make] : kinds) {
        for (const auto &[way, act] : ways) {
            SCOPED_TRACE(std::string(kind) + " by " + way);
            // A new control for each of the four combinations, so no pass begins with the choice
            // the last one made.
            Choices c = make();
            c.host->show();
            act(c.buttons[2]);
            EXPECT_EQ(*c.heard, std::vector<int> { 2 });
            EXPECT_EQ(checked(c), std::vector<int> { 2 });
            // Acting on the chosen button again changes nothing.
            act(c.buttons[2]);
            EXPECT_EQ(*c.heard, std::vector<int> { 2 });
            EXPECT_EQ(checked(c), std::vector<int> { 2 });
            // The owner showing its choice is not a choice of the user's.
            c.show(1);
            // The checked button moves from 2 to 1 while the list of heard choices stays as it
            // was. If showing a choice were reported as well, an owner that answers a choice by
            // showing it would hear itself.
            EXPECT_EQ(*c.heard, std::vector<int> { 2 });
            EXPECT_EQ(checked(c), std::vector<int> { 1 });
        }
    }
}

TEST_F(ChoiceGroupTest, ASwitchsAccessibleActionClicksIt)
{
    SwitchButton toggle(QStringLiteral("Show in menu bar"));
    std::vector<bool> heard;
    // Qt emits clicked for a click but not for setChecked(), whereas toggled would come for both.
    // That is what lets the owner tell the user's change from its own.
    QObject::connect(&toggle, &QAbstractButton::clicked, [&](bool on) { heard.push_back(on); });
    toggle.show();
    // The owner's refresh is not the user's.
    toggle.setChecked(true);
    EXPECT_EQ(test::doFirstAction(&toggle), QStringLiteral("Toggle"));
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(test::doFirstAction(&toggle), QStringLiteral("Toggle"));
    // The switch was set on unheard, the first action turned it off (false) and the second turned
    // it on again (true).
    EXPECT_EQ(heard, (std::vector { false, true }));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&toggle)->state().checked);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&toggle)->text(QAccessible::Name), "Show in menu bar");
}

} // namespace
} // namespace sorvik
