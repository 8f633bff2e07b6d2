/*
 * Shows the outcome of a fix run: a header with the overall symbol, title and freed space, one row
 * for each fix, and a history line. Static functions turn the receipt and the store into states
 * and texts, and the constructor lays them out once. refresh later touches only the Try Again
 * button and the history line, so another receipt needs another view.
 */
#include "Disk_Sorvik/maintenance/ReceiptView.h"

#include "Disk_Sorvik/maintenance/StateSymbol.h"
#include "Disk_Sorvik/maintenance/ToolNames.h"
#include "SorvikKit/maintenance/FixSummary.h"
#include "SorvikKit/maintenance/MaintenanceStore.h"
#include "SorvikUI/controls/PointerCursor.h"
#include "SorvikUI/controls/ProminentButton.h"
#include "SorvikUI/controls/ThemedLabel.h"
#include "SorvikUI/theme/Theme.h"
#include "shared/text/Format.h"
#include "shared/text/IcuSupport.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sorvik {
namespace {

// The width of the big symbol, 30, plus the header's spacing, 12, so rows and history start in
// line with the title.
constexpr int kIndent = 42;

// A receipt without a list of fixes reads as an empty one. The list is returned by reference, so
// it must not be used after the receipt is gone.
const std::vector<FixOutcome> &fixesOf(const OptimizeResult &receipt)
{
    static const std::vector<FixOutcome> none;
    return receipt.fixes ? *receipt.fixes : none;
}

// A result of the kind other counts as failed too, which affects both the overall symbol and what
// Try Again runs.
bool failedResult(TaskOutcome::Result result)
{
    return result == TaskOutcome::Result::failed || result == TaskOutcome::Result::other;
}

// The symbol, scaled 1.6 times, centred in 30 pixels.
QWidget *bigSymbol(RunState state)
{
    auto *frame = new QWidget;
    frame->setFixedSize(30, 30);
    auto *symbol = new StateSymbol(state, 1.6, frame);
    symbol->move((30 - symbol->width()) / 2, (30 - symbol->height()) / 2);
    return frame;
}

} // namespace

// The worst result wins: done with failed gives failed, done with no change gives done, and an
// empty receipt gives noChange.
RunState ReceiptView::overallState(const OptimizeResult &receipt)
{
    const auto &fixes = fixesOf(receipt);
    if (std::any_of(fixes.begin(), fixes.end(), [](const FixOutcome &f) { return failedResult(f.result); }))
        return RunState::failed;
    if (std::any_of(fixes.begin(), fixes.end(),
                    [](const FixOutcome &f) { return f.result == TaskOutcome::Result::done; }))
        return RunState::done;
    return RunState::noChange;
}

// With nothing freed the size is left out, so the line never reports zero bytes.
QString ReceiptView::subtitle(const OptimizeResult &receipt, const FormatContext &format)
{
    if (receipt.freedBytes == 0)
        return QStringLiteral("just now");
    return QString::fromStdString(Format::bytes(receipt.freedBytes, format)) + QStringLiteral(" freed · just now");
}

std::vector<std::string> ReceiptView::failedIds(const OptimizeResult &receipt)
{
    std::vector<std::string> ids;
    for (const auto &fix : fixesOf(receipt)) {
        if (failedResult(fix.result))
            ids.push_back(fix.id);
    }
    return ids;
}

// Tries the id as a check's fix, then as a check's own id, and takes the display name only when
// neither gives a title.
QString ReceiptView::fixTitle(const std::string &id, const MaintenanceStore &store)
{
    if (auto title = ToolNames::nameOrCheckTitle(id, store, ToolNames::CheckKey::fix))
        return *title;
    // A fix that worked is no longer offered by the checkup that follows it; its check, whose id is the
    // fix's, is still listed.
    if (auto title = ToolNames::nameOrCheckTitle(id, store, ToolNames::CheckKey::id))
        return *title;
    return ToolNames::displayName(id, store, ToolNames::CheckKey::fix);
}

QString ReceiptView::fixDetail(const FixOutcome &outcome, const OptimizeResult &receipt, const FormatContext &format)
{
    QString detail =
        QString::fromStdString(TaskOutcome::resultText(outcome.result, receipt.waitsForRestart(outcome.id)));
    // A measured change takes the place of the outcome's own detail; the two are never shown
    // together.
    if (const auto change = outcome.change(format))
        return detail + QStringLiteral(" · ") + QString::fromStdString(*change);
    if (outcome.detail && !outcome.detail->empty())
        return detail + QStringLiteral(" · ") + ToolNames::capitalisingFirst(QString::fromStdString(*outcome.detail));
    return detail;
}

// Empty when there is no checkup or it carries no history, and refresh hides the label on that.
QString ReceiptView::historyLine(const MaintenanceStore &store, const FormatContext &format)
{
    const auto &checkup = store.checkup();
    if (!checkup || !checkup->history)
        return {};
    const auto &history = *checkup->history;
    return QString::fromStdString(history.line(icu_support::skeletonDate(history.since(), "d MMM", format), format));
}

ReceiptView::ReceiptView(const OptimizeResult &receipt, MaintenanceStore &store, const FormatContext &format,
                         QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_failed(failedIds(receipt))
{
    setObjectName(QStringLiteral("optimize.receipt"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(bigSymbol(overallState(receipt)));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(3);
    auto *title =
        &(new ThemedLabel(QString::fromStdString(FixSummary::of(fixesOf(receipt))), TextStyle::title, Theme::ink))
             ->weight(QFont::DemiBold);
    title->setObjectName(QStringLiteral("optimize.receipt.title"));
    auto *sub = new ThemedLabel(subtitle(receipt, format), TextStyle::body, Theme::inkSecondary);
    sub->setObjectName(QStringLiteral("optimize.receipt.subtitle"));
    titles->addWidget(title);
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    header->addSpacing(12);
    // The button exists only when something failed, so refresh has to test the pointer before
    // using it.
    if (!m_failed.empty()) {
        m_tryAgain = new QPushButton(QStringLiteral("Try Again"));
        m_tryAgain->setObjectName(QStringLiteral("optimize.receipt.tryAgain"));
        PointerCursor::apply(m_tryAgain);
        // Runs the failed ids gathered at construction, in receipt order, so fixes that worked are
        // not repeated and the receipt is not needed any more.
        connect(m_tryAgain, &QPushButton::clicked, this, [this] { m_store.fix(m_failed); });
        header->addWidget(m_tryAgain);
    }
    m_done = new ProminentButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("optimize.receipt.done"));
    connect(m_done, &QPushButton::clicked, this, [this] { m_store.checkAgain(); });
    header->addWidget(m_done);
    column->addLayout(header);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(kIndent, 0, 0, 0);
    rows->setSpacing(8);
    for (const auto &fix : fixesOf(receipt)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StateSymbol(runstate::ofOutcome(fix.result, receipt.waitsForRestart(fix.id))), 0,
                       Qt::AlignTop);
        const QString name = fixTitle(fix.id, store);
        const QString detail = fixDetail(fix, receipt, format);
        row->addWidget(&(new ThemedLabel(name, TextStyle::body, Theme::ink))->weight(QFont::Medium), 0, Qt::AlignTop);
        row->addWidget(&(new ThemedLabel(detail, TextStyle::body, Theme::inkSecondary))->wrapping(), 1, Qt::AlignTop);
        rows->addLayout(row);
        // Keeps each row's text as one string, the name and the detail joined by a colon, in the
        // order of the rows.
        m_rowTexts << name + QStringLiteral(": ") + detail;
    }
    column->addLayout(rows);

    m_history = new ThemedLabel({}, TextStyle::callout, Theme::inkSecondary);
    m_history->setObjectName(QStringLiteral("optimize.receipt.history"));
    m_history->setContentsMargins(kIndent, 0, 0, 0);
    column->addWidget(m_history);
    // Sets the button's state and fills the history label, which was made empty just above.
    refresh();
}

void ReceiptView::refresh()
{
    if (m_tryAgain)
        m_tryAgain->setEnabled(!m_store.jobs().running());
    // Read from the store's checkup and not from the receipt, so the line can appear or change
    // while the rows stay as they are.
    const QString history = historyLine(m_store);
    m_history->showText(history);
    m_history->setVisible(!history.isEmpty());
}

} // namespace sorvik

#include "moc_ReceiptView.cpp"
