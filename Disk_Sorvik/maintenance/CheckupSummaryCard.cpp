/*
 * Shows where the checkup and the fix run stand by switching between rows that are all built in
 * the constructor. refresh() works out one state from the store with stateOf(), shows the row for
 * it and fills in the texts that vary. The receipt is the exception: its view is made when a
 * receipt appears and replaced when the receipt changes. The buttons only call the store and
 * change nothing here themselves, so the card moves on at the next refresh().
 */
#include "Disk_Sorvik/maintenance/CheckupSummaryCard.h"

#include "Disk_Sorvik/maintenance/ReceiptView.h"
#include "Disk_Sorvik/maintenance/StateSymbol.h"
#include "Disk_Sorvik/maintenance/ToolNames.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/Spinner.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/CountText.h"
#include "shared/text/Format.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

ThemedLabel *titleLabel()
{
    return &(new ThemedLabel({}, TextStyle::title, Theme::ink))->weight(QFont::DemiBold);
}

QPushButton *bordered(const QString &title)
{
    auto *button = new QPushButton(title);
    PointerCursor::apply(button);
    return button;
}

// Centres the symbol by hand in a fixed square of 30: a symbol 24 wide would sit at x = (30 - 24)
// / 2 = 3.
QWidget *failedSymbol()
{
    auto *frame = new QWidget;
    frame->setFixedSize(30, 30);
    auto *symbol = new StateSymbol(RunState::failed, 1.6, frame);
    symbol->move((30 - symbol->width()) / 2, (30 - symbol->height()) / 2);
    return frame;
}

} // namespace

CheckupSummaryCard::CheckupSummaryCard(MaintenanceStore &store, const Clock &clock, QWidget *parent)
    : CardFrame(parent)
    , m_store(store)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("optimize.summary"));
    content()->setSpacing(0);

    // row() fills in the two label pointers passed to it, so the texts can be set right after the
    // call. Texts that never change are set here, the others in refresh().
    m_checking = row(new Spinner, m_checkingTitle, m_checkingDetail, 3);
    m_checkingTitle->setText(QStringLiteral("Checking this computer…"));
    m_checkingDetail->setText(QStringLiteral("Reads only. Deletes nothing."));

    m_fixing = row(new Spinner, m_fixingTitle, m_fixingDetail, 3);

    m_fixFailed = row(failedSymbol(), m_fixFailedTitle, m_fixFailedDetail, 3);
    m_fixFailedTitle->setText(QStringLiteral("The fixes didn’t run"));
    // The message comes from the store and can be of any length, so it may wrap.
    m_fixFailedDetail->wrapping();
    m_done = new ProminentButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("optimize.summary.done"));
    // Done calls checkAgain(), whereas the buttons named Check Again and Try Again call check().
    connect(m_done, &QPushButton::clicked, this, [this] { m_store.checkAgain(); });
    // layout() is the outer horizontal layout made in row(), so the button lands to the right of
    // the texts.
    m_fixFailed->layout()->addWidget(m_done);

    m_checked = row(nullptr, m_checkedTitle, m_checkedDetail, 4);
    m_checkedSpinner = new Spinner;
    m_checked->layout()->addWidget(m_checkedSpinner);
    m_checkAgain = bordered(QStringLiteral("Check Again"));
    m_checkAgain->setObjectName(QStringLiteral("optimize.summary.checkAgain"));
    connect(m_checkAgain, &QPushButton::clicked, this, [this] { m_store.check(); });
    m_checked->layout()->addWidget(m_checkAgain);

    m_checkupFailed = row(nullptr, m_checkupFailedTitle, m_checkupFailedDetail, 3);
    m_checkupFailedTitle->setText(QStringLiteral("Couldn’t check this computer"));
    m_checkupFailedDetail->wrapping();
    m_tryAgain = new ProminentButton(QStringLiteral("Try Again"));
    m_tryAgain->setObjectName(QStringLiteral("optimize.summary.tryAgain"));
    connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_store.check(); });
    m_checkupFailed->layout()->addWidget(m_tryAgain);
    // Needs all rows in place, since it sets the visibility of each one.
    refresh();
}

// Adds the row to the card and hands the new labels back through title and detail. The texts take
// the stretch, which pushes anything added to the row later to its right edge. The labels of all
// rows share the same two object names; shownLabels() tells which pair is current.
QWidget *CheckupSummaryCard::row(QWidget *leading, ThemedLabel *&title, ThemedLabel *&detail, int gap)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    if (leading)
        layout->addWidget(leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(gap);
    title = titleLabel();
    title->setObjectName(QStringLiteral("optimize.summary.title"));
    detail = new ThemedLabel({}, TextStyle::body, Theme::inkSecondary);
    detail->setObjectName(QStringLiteral("optimize.summary.detail"));
    texts->addWidget(title);
    texts->addWidget(detail);
    layout->addLayout(texts, 1);
    content()->addWidget(row);
    return row;
}

// The order is the priority. A queue outranks the receipt of an earlier run, and a receipt or
// failed run covers the checkup until the store drops it. An existing checkup outranks a checkup
// failure: with both present the card stays on checked, and checkupFailed appears only when there
// is no result to show. With nothing at all in the store the card says it is checking.
CheckupSummaryCard::State CheckupSummaryCard::stateOf(const MaintenanceStore &store)
{
    if (!store.queued().empty())
        return State::fixing;
    if (store.receipt())
        return State::receipt;
    if (store.fixFailure())
        return State::fixFailed;
    if (store.checkup())
        return State::checked;
    if (store.checkupFailure())
        return State::checkupFailed;
    return State::checking;
}

std::optional<QString> CheckupSummaryCard::runningTitle(const std::string &id, const MaintenanceStore &store)
{
    return ToolNames::nameOrCheckTitle(id, store, ToolNames::CheckKey::fix);
}

QString CheckupSummaryCard::fixingTitle(const MaintenanceStore &store)
{
    const auto count = store.queued().size();
    return QStringLiteral("Fixing %1…").arg(QString::fromStdString(CountText::of(count, "thing", "things")));
}

// Says "Starting…" while nothing runs or what runs has no name to show. If several run at once,
// only the first is named.
QString CheckupSummaryCard::fixingDetail(const MaintenanceStore &store)
{
    if (store.running().empty())
        return QStringLiteral("Starting…");
    const std::string &id = *store.running().begin();
    const auto title = runningTitle(id, store);
    if (!title)
        return QStringLiteral("Starting…");
    const auto &queued = store.queued();
    const auto found = std::find(queued.begin(), queued.end(), id);
    // With three queued and the second running, found - begin is 1 and the text starts "2 of 3".
    // An id that is not in the queue counts as position 0 and reads as the first.
    const auto position = found == queued.end() ? 0 : found - queued.begin();
    // The title is filled in last, so a percent marker inside it is not taken for a place to fill.
    return QStringLiteral("%1 of %2 · %3").arg(position + 1).arg(queued.size()).arg(*title);
}

QString CheckupSummaryCard::checkedTitle(const Checkup &checkup)
{
    const int count = checkup.worthFixingCount();
    if (count == 0)
        return QStringLiteral("Your computer is in good shape");
    return QString::fromStdString(CountText::of(count, "thing", "things")) + QStringLiteral(" worth fixing");
}

// The first number covers all checks, so the parts need not add up: of 12 checks with 8 fine and 2
// good to know, the other 2 are not mentioned. A zero is left out for good to know but shown for
// fine, and the time is left out when it is not known.
QString CheckupSummaryCard::summarySubtitle(const Checkup &checkup, std::optional<SystemTime> checkedAt,
                                            const FormatContext &format)
{
    QStringList parts { QString::fromStdString(CountText::of(checkup.checks.size(), "check", "checks")),
                        QStringLiteral("%1 fine").arg(checkup.items(Checkup::Item::Group::fine).size()) };
    if (const auto good = checkup.items(Checkup::Item::Group::goodToKnow).size(); good > 0)
        parts << QStringLiteral("%1 good to know").arg(good);
    if (checkedAt)
        parts << QStringLiteral("checked ") + QString::fromStdString(Format::relative(*checkedAt, format));
    return parts.join(QStringLiteral(" · "));
}

// Goes by the state of the last refresh(), not by the store as it is now. For the receipt both
// pointers are null, which title() and detail() turn into empty strings.
std::pair<ThemedLabel *, ThemedLabel *> CheckupSummaryCard::shownLabels() const
{
    switch (m_state) {
    case State::checking:
        return { m_checkingTitle, m_checkingDetail };
    case State::fixing:
        return { m_fixingTitle, m_fixingDetail };
    case State::fixFailed:
        return { m_fixFailedTitle, m_fixFailedDetail };
    case State::checked:
        return { m_checkedTitle, m_checkedDetail };
    case State::checkupFailed:
        return { m_checkupFailedTitle, m_checkupFailedDetail };
    case State::receipt:
        break;
    }
    return { nullptr, nullptr };
}

QString CheckupSummaryCard::title() const
{
    const auto labels = shownLabels();
    return labels.first ? labels.first->text() : QString();
}

QString CheckupSummaryCard::detail() const
{
    const auto labels = shownLabels();
    return labels.second ? labels.second->text() : QString();
}

void CheckupSummaryCard::refresh()
{
    // The state is taken afresh right before the switch, which is what allows the cases to
    // dereference fixFailure(), checkup() and checkupFailure() without testing them again.
    m_state = stateOf(m_store);
    m_checking->setVisible(m_state == State::checking);
    m_fixing->setVisible(m_state == State::fixing);
    m_fixFailed->setVisible(m_state == State::fixFailed);
    m_checked->setVisible(m_state == State::checked);
    m_checkupFailed->setVisible(m_state == State::checkupFailed);

    const bool busy = m_store.jobs().running().has_value();
    switch (m_state) {
    case State::fixing:
        m_fixingTitle->showText(fixingTitle(m_store));
        m_fixingDetail->showText(fixingDetail(m_store));
        break;
    case State::fixFailed:
        m_fixFailedDetail->showText(QString::fromStdString(*m_store.fixFailure()));
        break;
    case State::checked:
        m_checkedTitle->showText(checkedTitle(*m_store.checkup()));
        m_checkedDetail->showText(
            summarySubtitle(*m_store.checkup(), m_store.checkedAt(), FormatContext { .now = m_clock.now() }));
        // A new check keeps the old result on the card, so the spinner is the sign that one is
        // under way.
        m_checkedSpinner->setVisible(m_store.isChecking());
        m_checkAgain->setEnabled(!m_store.isChecking() && !busy);
        break;
    case State::checkupFailed:
        m_checkupFailedDetail->showText(QString::fromStdString(*m_store.checkupFailure()));
        m_tryAgain->setEnabled(!m_store.isChecking());
        break;
    case State::checking:
    case State::receipt:
        break;
    }

    // The receipt view is made for the receipt it shows.
    std::optional<OptimizeResult> receipt = m_state == State::receipt ? m_store.receipt() : std::nullopt;
    // Compares by content, so an equal receipt keeps its view and a different one gets a new view.
    // Leaving the receipt state makes the new value empty, which removes the view.
    if (receipt != m_receiptShown) {
        // Dismissed from its own Done button, and maybe being read by assistive technologies right now:
        // the old view goes once the event under way has ended.
        if (m_receipt) {
            m_receipt->hide();
            m_receipt->deleteLater();
        }
        // Cleared at once although the old view still exists until the event loop deletes it;
        // otherwise the refresh() at the end would reach the outgoing view.
        m_receipt = nullptr;
        if (receipt) {
            m_receipt = new ReceiptView(*receipt, m_store, FormatContext { .now = m_clock.now() });
            content()->addWidget(m_receipt);
            m_receipt->show();
        }
        // Moved only after the view has been built from *receipt.
        m_receiptShown = std::move(receipt);
    }
    if (m_receipt)
        m_receipt->refresh();
}

} // namespace sorvik

#include "moc_CheckupSummaryCard.cpp"
