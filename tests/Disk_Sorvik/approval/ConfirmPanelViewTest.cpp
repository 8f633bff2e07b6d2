// The approval panel as the user and assistive technologies see it: sections by tier with their tick boxes,
// rows and tasks, what stays, the footer of each phase, and the window around it.

#include "tests/Disk_Sorvik/approval/ConfirmFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualExecutor.h"
#include "tests/support/QtApplication.h"

#include "Disk_Sorvik/approval/ConfirmListModel.h"
#include "Disk_Sorvik/approval/ConfirmListView.h"
#include "Disk_Sorvik/approval/ConfirmPanelModel.h"
#include "Disk_Sorvik/approval/ConfirmPanelView.h"
#include "Disk_Sorvik/approval/ConfirmPanelWindow.h"
#include "Disk_Sorvik/approval/RequesterIcon.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace sorvik;
using namespace sorvik::test;
using Section = ApprovalChoice::Section;
using State = CleanReview::State;

namespace {

// Puts a real panel view on top of a model whose clock is moved by hand. Each answer the model
// sends lands in lines and each request to close is counted in closes, so a test acts on the
// widgets and then reads what would have left the app. The model's callbacks capture this, so the
// object has to stay where it was built.
struct Shown
{
    explicit Shown(ApprovalRequest asked, AskFacts facts = askedBy("Claude Code", "claude"))
        : model(
              std::move(asked), std::move(facts), executor, [this](std::string_view line) { lines.emplace_back(line); },
              [this] { ++closes; })
    {
        // No widget may be constructed before a QApplication exists. The model is already built by
        // the time this body runs, which is why the view is a pointer filled in here and not a
        // member made in the initializer list.
        ensureQtApplication<QApplication>();
        view = std::make_unique<ConfirmPanelView>(model);
        // Given its full content height, the list has no lines scrolled out of reach. The click
        // helpers aim at viewport coordinates, so a line below the edge could not be hit.
        view->resize(ConfirmPanelView::kWidth, view->contentHeight());
        view->show();
        // Lays the lines out at once instead of on a later turn of the event loop, so boxRect()
        // and visualRect() give real positions to the first click.
        list()->doItemsLayout();
    }

    ConfirmListView *list() const { return view->list(); }
    ConfirmListModel &lines_() const { return list()->list(); }
    QPushButton *button(const char *name) const { return view->findChild<QPushButton *>(QLatin1String(name)); }
    QLabel *label(const char *name) const { return view->findChild<QLabel *>(QLatin1String(name)); }
    QAccessibleInterface *accessibleList() const { return QAccessible::queryAccessibleInterface(list()); }

    // The line whose words start with text, as assistive technologies see it.
    QAccessibleInterface *line(const QString &start) const
    {
        QAccessibleInterface *shown = accessibleList();
        // The first match in list order wins, so a test must pass a start that only one line has.
        // That is why short titles are given with their comma, as in "a,": the name reads title,
        // comma, path. No match gives nullptr, which the tests also use to show that a line is
        // absent.
        for (int i = 0; i < shown->childCount(); ++i)
            if (shown->child(i)->text(QAccessible::Name).startsWith(start))
                return shown->child(i);
        return nullptr;
    }
    // Turns a line into its model row, relying on the list having one accessible child per row,
    // headers and plain text included. This number is therefore not the index of an item in the
    // request. It is -1 when no line matches, so a click helper needs a start that exists.
    int row(const QString &start) const
    {
        QAccessibleInterface *found = line(start);
        return found ? accessibleList()->indexOfChild(found) : -1;
    }
    void click(const QPoint &at) const { QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at); }
    void clickBox(const QString &start) const { click(list()->boxRect(row(start)).center()); }
    // Clicks halfway across the line and ten pixels below its top, away from the box at a header's
    // side. On an item this ticks it like a click on the box; on a section header it must do
    // nothing.
    void clickRow(const QString &start) const
    {
        const QRect rect = list()->visualRect(lines_().index(row(start)));
        click(QPoint(rect.center().x(), rect.top() + 10));
    }
    // Starts the arming delay and then moves the clock over it. Both steps are needed: until the
    // delay has passed, the answer buttons stay disabled.
    void arm()
    {
        model.arm();
        executor.advance(ConfirmPanelModel::kArmDelay);
    }

    // The order of these members matters. The model takes the executor and callbacks that write to
    // lines and closes, so those come first; the view is built on the model, so it comes last and
    // is destroyed first.
    ManualExecutor executor;
    std::vector<std::string> lines;
    int closes = 0;
    ConfirmPanelModel model;
    std::unique_ptr<ConfirmPanelView> view;
};

// One request with a row in every section, a task that interrupts something, a task that needs a
// restart and one staying item. Photos comes before notes.txt here although its section is shown
// after it, so the test can tell display order from request order.
ApprovalRequest everyKind()
{
    auto explained = row("node_modules", Tier::review, 5'000, false);
    explained.explanation = "Packages of an old project.";
    explained.regenerates = "npm install brings them back.";
    auto kept = row("Photos", Tier::keep, 7'000, false);
    kept.explanation = "Your pictures.";
    kept.note = "Opened last week.";
    // Carries an explanation only to prove that the safe section leaves it out: the details of
    // this row must come back empty.
    auto safeExplained = row("pip", Tier::safe, 1'000, true);
    safeExplained.explanation = "Shown only where a look is suggested.";
    // notes.txt is passed as unticked but fixed. Being fixed wins, so it shows as ticked and its
    // section box is on.
    return request({ safeExplained, row("npm", Tier::safe, 2'000, false), explained, kept,
                     row("notes.txt", Tier::ownFile, 300, false, true) },
                   { task("dns", { "network", "VPN" }), task("icons", {}, true) }, { stays(".ssh", "protected") });
}

} // namespace

TEST(ConfirmPanelView, SectionsInOrderWithTheirBoxesRowsAndStays)
{
    // The rows' paths are shown with the home folder as "~".
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", "/home/ana");
    // Runs on every way out of the test, a failed ASSERT included, so later tests see the real
    // home folder. It is declared before the panel and so fires only after the panel is gone.
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    struct Line
    {
        QString name;
        QAccessible::Role role;
        // Empty for lines without a tick box, such as headings, hints and staying items; their
        // check state is then not compared.
        std::optional<State> box;
    };
    // A section box sums up its rows: pip ticked and npm not gives mixed, while node_modules alone
    // and unticked gives off. Only the two sections that advise caution have a line of text under
    // their header.
    const std::vector<Line> expected = {
        { "Select all in Safe to delete", QAccessible::CheckBox, State::mixed },
        { "pip, ~/pip, 1 KB, ticked", QAccessible::CheckBox, State::on },
        { "npm, ~/npm, 2 KB, not ticked", QAccessible::CheckBox, State::off },
        { "Select all in Sorvik suggests a look", QAccessible::CheckBox, State::off },
        { "These don't always come back on their own; each says what happens after.", QAccessible::StaticText, {} },
        { "node_modules, ~/node_modules, 5 KB, not ticked", QAccessible::CheckBox, State::off },
        { "Select all in Your files", QAccessible::CheckBox, State::on },
        { "notes.txt, ~/notes.txt, 300 bytes, ticked, always included", QAccessible::CheckBox, State::on },
        { "Select all in Maintenance", QAccessible::CheckBox, State::on },
        { "Task dns, Fixes dns, ticked", QAccessible::CheckBox, State::on },
        { "Task icons, Fixes icons, ticked", QAccessible::CheckBox, State::on },
        { "Select all in Sorvik would keep", QAccessible::CheckBox, State::off },
        { "Sorvik recommends keeping these. Tick one only if you're sure you don't need it.",
          QAccessible::StaticText,
          {} },
        { "Photos, ~/Photos, 7 KB, not ticked", QAccessible::CheckBox, State::off },
        { "Stays", QAccessible::Heading, {} },
        { ".ssh · protected, ~/.ssh, 4 KB", QAccessible::ListItem, {} },
    };
    Shown home(everyKind());
    QAccessibleInterface *list = home.accessibleList();
    // Has to stop the test on a mismatch, because the loop indexes expected by the list's own
    // child count and would read past its end if the list had more lines.
    ASSERT_EQ(list->childCount(), int(expected.size()));
    for (int i = 0; i < list->childCount(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        QAccessibleInterface *line = list->child(i);
        EXPECT_EQ(line->text(QAccessible::Name), expected[i].name);
        EXPECT_EQ(line->role(), expected[i].role);
        if (!expected[i].box)
            continue;
        // The two flags exclude each other: on is checked without mixed, mixed is mixed without
        // checked, and off is neither. A mixed box that also reported checked would be read out as
        // ticked.
        EXPECT_EQ(line->state().checked, *expected[i].box == State::on);
        EXPECT_EQ(line->state().checkStateMixed, *expected[i].box == State::mixed);
    }
    EXPECT_EQ(home.line("Select all in Maintenance")->text(QAccessible::Description), "2 tasks");
    // The header describes the whole section and not just what is ticked: 1,000 bytes of ticked
    // pip and 2,000 of unticked npm make 3 KB, counted in thousands.
    EXPECT_EQ(home.line("Select all in Safe to delete")->text(QAccessible::Description), "2 items · 3 KB");

    // Only the sections that explain show the explanation and what happens after deleting.
    EXPECT_EQ(home.lines_().itemRow(2).details(),
              QStringList({ "Packages of an old project.", "After deleting: npm install brings them back." }));
    // itemRow() counts in the order of the request, not of the list: Photos is item 3 here
    // although it is child 13 of the accessible list.
    EXPECT_EQ(home.lines_().itemRow(3).details(), QStringList({ "Your pictures.", "Opened last week." }));
    EXPECT_TRUE(home.lines_().itemRow(0).details().isEmpty());
    EXPECT_EQ(home.lines_().taskRow(0).detail(), "Interrupts: network, VPN");
    EXPECT_EQ(home.lines_().taskRow(1).detail(), "A restart finishes it");

    Shown plain(request({ row("pip", Tier::safe, 1, true) }));
    EXPECT_EQ(plain.line("Stays"), nullptr) << "no heading without staying items";
}

TEST(ConfirmPanelView, ClicksTickRowsAndWholeSections)
{
    // Both sections start mixed for different reasons: in the first, a is ticked and b is not; in
    // the second, f is fixed and g is not ticked. The steps below build on each other's ticks, so
    // their order matters.
    Shown s(request({ row("a", Tier::safe, 1, true), row("b", Tier::safe, 2, false),
                      row("f", Tier::ownFile, 3, false, true), row("g", Tier::ownFile, 4, false) }));
    const auto state = [&](Section section) {
        return s.model.choice().state(section);
    };

    s.clickBox("Select all in Safe to delete");
    EXPECT_EQ(state(Section::safe), State::on) << "a mixed box ticks the section";
    s.clickBox("Select all in Safe to delete");
    EXPECT_EQ(state(Section::safe), State::off);
    s.clickRow("Select all in Safe to delete");
    EXPECT_EQ(state(Section::safe), State::off) << "only the header's box takes the click";

    // Ticks g, which completes the section. The next click can only take g away again, so with a
    // fixed row the box moves between on and mixed and does not reach off.
    s.clickBox("Select all in Your files");
    EXPECT_EQ(state(Section::ownFile), State::on);
    s.clickBox("Select all in Your files");
    EXPECT_EQ(state(Section::ownFile), State::mixed) << "the fixed row keeps its tick";

    s.clickRow("b,");
    EXPECT_TRUE(s.model.choice().isRowTicked(1)) << "a click anywhere on a row ticks it";
    s.clickRow("f,");
    EXPECT_TRUE(s.model.choice().isRowTicked(2));
    EXPECT_TRUE(s.line("f,")->actionInterface()->actionNames().isEmpty()) << "a fixed row offers nothing to press";

    // The section was cleared above, so a is unticked here and the press has to tick it. The Space
    // key below then finds it ticked and must clear it.
    s.line("a,")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(s.model.choice().isRowTicked(0)) << "assistive technologies press a row as a click does";

    s.list()->setFocus();
    // The key acts on the current line, not on the last one clicked, so the test moves there
    // first; the last click was on f.
    s.list()->setCurrentIndex(s.lines_().index(s.row("a,")));
    QTest::keyClick(s.list(), Qt::Key_Space);
    EXPECT_FALSE(s.model.choice().isRowTicked(0)) << "Space ticks the current line";

    s.arm();
    s.model.deleteTicked();
    // b is still ticked from the earlier click. If the list still listened, this click would
    // untick it and the next check would fail.
    s.clickRow("b,");
    EXPECT_TRUE(s.model.choice().isRowTicked(1)) << "the list is inert once the answer is sent";
    EXPECT_TRUE(s.line("b,")->state().disabled);
}

TEST(ConfirmPanelView, FooterFollowsThePhase)
{
    Shown s(request({ row("a", Tier::safe, 1'000, true), row("b", Tier::safe, 2'000, true) }));
    QPushButton *decline = s.button("confirm.decline");
    QPushButton *remove = s.button("confirm.delete");
    // The panel opens unarmed with both answers disabled, even though two rows are ticked. The
    // label already counts them: 1,000 and 2,000 bytes give 3 KB.
    EXPECT_FALSE(decline->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->text(), "Delete 2 Items (3 KB)");
    EXPECT_EQ(s.label("confirm.sentence")->text(), "Claude Code wants to delete 2 items");
    EXPECT_EQ(s.label("confirm.subtitle")->text(), "3 KB · Deleted permanently. Nothing goes to the Trash.");

    s.arm();
    EXPECT_TRUE(decline->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    // The panel is armed by now, so the empty selection alone disables the button, and its label
    // drops the count and size.
    s.model.setSection(Section::safe, false);
    EXPECT_EQ(remove->text(), "Delete");
    EXPECT_FALSE(remove->isEnabled()) << "nothing ticked, nothing to delete";
    // Ticks only b, which enables the button again and leaves 2,000 bytes to delete, the amount
    // reported back at the end.
    s.model.toggleRow(1);

    remove->click();
    ASSERT_EQ(s.lines.size(), 1u);
    // isHidden() looks at the widget's own hidden flag, so the result does not depend on whether
    // the window around it is on screen.
    EXPECT_TRUE(decline->isHidden());
    EXPECT_TRUE(remove->isHidden());
    EXPECT_FALSE(s.label("confirm.working")->isHidden());
    EXPECT_EQ(s.label("confirm.working")->text(), "Deleting…");
    EXPECT_TRUE(s.button("confirm.close")->isHidden());

    // Nothing has reported back since the answer went out. Once the overdue delay has passed the
    // close button appears, while before it the user only sees the working text.
    s.executor.advance(ConfirmPanelModel::kOverdueDelay);
    ASSERT_FALSE(s.button("confirm.close")->isHidden()) << "a silent engine leaves a way out";
    s.button("confirm.close")->click();
    EXPECT_EQ(s.closes, 1);

    // The close callback only counts here, so the model lives on and a late report still moves the
    // panel to its result. The first number is the bytes freed: 2,000 reads as 2 KB.
    s.model.handle(ApprovalConnection::Event::of({ 2'000, 0, 0, false }));
    EXPECT_TRUE(s.label("confirm.working")->isHidden());
    EXPECT_FALSE(s.label("confirm.message")->isHidden());
    EXPECT_EQ(s.label("confirm.message")->text(), "Freed 2 KB.");
}

// Everything asked for stays (excluded, or gone already): the headline counts nothing as going, the
// excluded path shows its real size and why it stays, a path that is gone is listed as gone without a
// size, and there is nothing to untick, so no hint says there is.
TEST(ConfirmPanelView, NothingToTickSaysWhatStaysAndWhy)
{
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", "/home/ana");
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    auto excluded = stays("thumbnails", "You excluded it from cleaning.");
    excluded.allocatedBytes = 91'900'000;
    auto gone = stays("report.txt", "It is no longer there.");
    gone.allocatedBytes = 0;
    gone.gone = true;
    Shown s(request({}, {}, { excluded, gone }));
    // Armed on purpose: otherwise the delete button would be disabled for lack of arming and the
    // last check of this panel would prove nothing.
    s.arm();
    EXPECT_EQ(s.label("confirm.sentence")->text(), "Claude Code wants to delete 0 items");
    EXPECT_TRUE(s.label("confirm.hint")->isHidden());
    EXPECT_NE(s.line("thumbnails · You excluded it from cleaning., ~/thumbnails, 91.9 MB"), nullptr);
    EXPECT_NE(s.line("report.txt · It is no longer there., ~/report.txt"), nullptr);
    // line() compares only the start of a name, so the check above would also accept a size added
    // at the end. This one rules that out.
    EXPECT_FALSE(s.line("report.txt")->text(QAccessible::Name).contains("bytes"));
    EXPECT_EQ(s.button("confirm.delete")->text(), "Delete");
    EXPECT_FALSE(s.button("confirm.delete")->isEnabled());

    // The hint depends on having a row the user can untick, not on staying items: one free row
    // brings it back, while a lone fixed row does not.
    Shown some(request({ row("a", Tier::safe, 1'000, true) }, {}, { excluded }));
    EXPECT_FALSE(some.label("confirm.hint")->isHidden());
    Shown fixedOnly(request({ row("a", Tier::ownFile, 1'000, true, true) }));
    EXPECT_TRUE(fixedOnly.label("confirm.hint")->isHidden()) << "a row that is always included cannot be unticked";
}

// A name with a right-to-left override reads as another name ("pmt.pdf"): the panel shows the override
// escaped, in the row's title, its path and what assistive technologies read.
TEST(ConfirmPanelView, FormatCharactersInNamesAreShownEscaped)
{
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", "/home/ana");
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    Shown s(request({ row("\u202Efdp.tmp", Tier::ownFile, 300, true) }, {}, { stays("\u2066b\u2069", "why") }));
    // The doubled backslashes stand for literal text: the user sees a backslash, a u and
    // lower-case hex digits in place of the invisible character.
    EXPECT_NE(s.line("\\u202efdp.tmp, ~/\\u202efdp.tmp, 300 bytes"), nullptr);
    EXPECT_NE(s.line("\\u2066b\\u2069 · why, ~/\\u2066b\\u2069"), nullptr);
    EXPECT_EQ(s.lines_().itemRow(0).path(), "~/\\u202efdp.tmp");
}

TEST(ConfirmPanelView, TasksOnlyRequestRuns)
{
    // Both tasks count as ticked without any click. With no rows in the request, the button and
    // the working text speak of running, and the subtitle about deleting is hidden.
    Shown s(request({}, { task("dns"), task("icons") }));
    EXPECT_EQ(s.button("confirm.delete")->text(), "Run 2 Tasks");
    EXPECT_TRUE(s.label("confirm.subtitle")->isHidden());
    s.arm();
    s.button("confirm.delete")->click();
    EXPECT_EQ(s.label("confirm.working")->text(), "Running…");
}

TEST(ConfirmPanelView, EscapeDeclines)
{
    Shown s(request({ row("a", Tier::safe, 1, true) }));
    s.view->activateWindow();
    // Qt delivers a shortcut only in the active window, so without this wait the Escape below
    // could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.view.get()));
    s.arm();
    EXPECT_EQ(s.button("confirm.decline")->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(s.button("confirm.delete")->shortcut().isEmpty()) << "no key approves";
    // Sent to the view and not to the button, since the key must decline wherever the focus is.
    // The answer may follow only after a few turns of the event loop, hence the wait.
    QTest::keyClick(s.view.get(), Qt::Key_Escape);
    ASSERT_TRUE(runEventsUntil([&] { return !s.lines.empty(); }));
    // A decline names no rows or tasks, and the line break ends the message. The panel closes
    // right away, with no result to show.
    EXPECT_EQ(s.lines, std::vector<std::string>({ "{\"delete\":false,\"type\":\"answer\",\"v\":1}\n" }));
    EXPECT_EQ(s.closes, 1);
}

TEST(ConfirmPanelView, RequesterIconFallsBackToTheTerminal)
{
    ensureQtApplication<QApplication>();
    struct Case
    {
        Requester requester;
        RequesterIcon::Shown shown;
    };
    // The cases go from a requester with a known logo, through one with nothing but a name and one
    // whose desktop entry is not installed, to the unknown requester. All but the first must end
    // at the terminal icon.
    const Case cases[] = {
        { { "Claude Code", "claude", std::nullopt }, RequesterIcon::Shown::agentLogo },
        { { "Amp", std::nullopt, std::nullopt }, RequesterIcon::Shown::terminal },
        { { "Zed", "zed", "no.such.app.desktop" }, RequesterIcon::Shown::terminal },
        { Requester::unknown, RequesterIcon::Shown::terminal },
    };
    for (const auto &c : cases)
        EXPECT_EQ(RequesterIcon(c.requester).shown(), c.shown) << c.requester.name;
}

TEST(ConfirmPanelView, WindowFloatsAboveWithoutTakingTheKeyboard)
{
    ensureQtApplication<QApplication>();
    ManualExecutor executor;
    ConfirmPanelModel model(
        request({ row("a", Tier::safe, 1, true) }), askedBy("A command"), executor, [](std::string_view) {}, [] {});
    ConfirmPanelWindow window(model);
    window.present();
    const Qt::WindowFlags flags = window.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.windowTitle(), "Disk Sorvik");
    EXPECT_EQ(window.width(), 640);
    // Equal minimum and maximum sizes are how a Qt window is fixed in size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
    EXPECT_EQ(window.height(), window.view()->contentHeight()) << "a short request: as tall as its content";
    // The panel is centred in the part of the screen that docks and bars leave free, on the screen
    // that holds the pointer.
    const QRect usable = ConfirmPanelWindow::screenUnderPointer()->availableGeometry();
    EXPECT_EQ(window.geometry().center(), usable.center());
}

TEST(ConfirmPanelView, AScreenReaderMeetsANamedDialogAndTheKeyboardReachesEveryAnswerButReturnApprovesNothing)
{
    ensureQtApplication<QApplication>();
    ManualExecutor executor;
    std::vector<std::string> lines;
    ConfirmPanelModel model(
        request({ row("a", Tier::safe, 1, true), row("b", Tier::review, 2, false) }), askedBy("A command"), executor,
        [&](std::string_view line) { lines.emplace_back(line); }, [] {});
    ConfirmPanelWindow window(model);
    // Another window of the app takes the keyboard first, so the panel is presented without it and
    // the click further down really has to hand it over.
    QWidget front;
    front.show();
    front.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
    window.present();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    // The name counts both rows although only a is ticked: it tells what was asked for, not what
    // is chosen.
    EXPECT_EQ(accessible->text(QAccessible::Name), "A command wants to delete 2 items") << "named by its request";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.view()->list())->text(QAccessible::Name),
              window.view()->findChild<QLabel *>("confirm.sentence")->text());

    // A click into the panel hands it the keyboard; then Tab goes through its rows and answers.
    QTest::mouseClick(window.view()->findChild<QLabel *>("confirm.sentence"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Tab skips disabled widgets, so both answers can be reached only once the panel is armed.
    model.arm();
    executor.advance(ConfirmPanelModel::kArmDelay);
    auto *decline = window.view()->findChild<QPushButton *>("confirm.decline");
    auto *approve = window.view()->findChild<QPushButton *>("confirm.delete");
    std::set<QWidget *> reached;
    // Each key goes to whichever widget has the focus at that moment. Eight steps leave room to go
    // round; the set records who was reached, not in which order.
    for (int step = 0; step < 8 && QApplication::focusWidget(); ++step) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_TRUE(reached.count(window.view()->list()));
    EXPECT_TRUE(reached.count(decline));
    EXPECT_TRUE(reached.count(approve));

    // Puts the focus on the approving button itself, the worst place for a stray Return. Escape
    // pressed there must still decline.
    approve->setFocus(Qt::TabFocusReason);
    QTest::keyClick(approve, Qt::Key_Return);
    QTest::keyClick(approve, Qt::Key_Enter);
    EXPECT_TRUE(lines.empty()) << "Return approves nothing";
    QTest::keyClick(approve, Qt::Key_Escape);
    ASSERT_TRUE(runEventsUntil([&] { return !lines.empty(); }));
    EXPECT_EQ(lines, std::vector<std::string>({ "{\"delete\":false,\"type\":\"answer\",\"v\":1}\n" }));
}

TEST(ConfirmPanelView, LongRequestScrollsInsideTheTallestPanel)
{
    ensureQtApplication<QApplication>();
    std::vector<ApprovalRequest::Row> rows;
    // Enough rows to outgrow the tallest panel, so the height has to come from the limit and not
    // from the content.
    for (int i = 0; i < 300; ++i)
        rows.push_back(row("cache-" + std::to_string(i), Tier::safe, 1'000, true));
    ManualExecutor executor;
    ConfirmPanelModel model(
        request(std::move(rows)), askedBy("Codex"), executor, [](std::string_view) {}, [] {});
    ConfirmPanelWindow window(model);
    window.present();
    const int limit = std::min(ConfirmPanelWindow::kMaxHeight,
                               ConfirmPanelWindow::screenUnderPointer()->availableGeometry().height());
    EXPECT_EQ(window.height(), limit);
    // The frame keeps its full height and the list gets what is left, so the footer is not pushed
    // out of the window.
    EXPECT_EQ(window.view()->frameHeight() + window.view()->list()->height(), limit);
    EXPECT_GT(window.view()->list()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(window.view()->findChild<QPushButton *>("confirm.delete")->isVisible()) << "the answers stay on screen";
}
