/*
 * Runs the duplicate search as a single job at a time and keeps its result, ticks and picked set
 * consistent with each other. prepare must come first, since it supplies the scope arguments
 * without which search does nothing. A search takes the job centre's slot, sends the request, and
 * its answer passes through answered, decoded and apply; every way out ends in endSearch, which
 * gives the slot back. Ticks are pruned against each new result before a deletion can use them.
 */
#include "SorvikKit/files/DuplicatesStore.h"

#include "SorvikKit/channel/EngineQuery.h"
#include "SorvikKit/channel/EngineStore.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "SorvikKit/overview/ScanStore.h"
#include "shared/settings/SettingsStore.h"

#include <QPointer>

#include <algorithm>
#include <charconv>

namespace sorvik {
namespace {

// An unsigned decimal number, with an optional leading plus sign.
std::optional<std::uint64_t> decimal(std::string_view text)
{
    // Only one plus sign is removed, so "+5" reads as 5 while "++5" is refused below.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "10k" stops at the k and gives nothing, as do a lone plus
    // sign and a number too large for 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::string> scanIdOf(const std::optional<ScanReport> &report)
{
    return report ? report->scanId : std::nullopt;
}

} // namespace

DuplicatesStore::DuplicatesStore(EngineClient &client, ScanStore &scan, CleanupStore &cleanup, SettingsStore &defaults,
                                 Executor &mainThread, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_scan(scan)
    , m_cleanup(cleanup)
    , m_defaults(defaults)
    , m_main(mainThread)
    , m_hasSearched(defaults.boolean(kSearchedKey))
    , m_minSizeBytes(storedMinSize(defaults))
{ }

// An absent or unreadable preference falls back to the default size.
std::uint64_t DuplicatesStore::storedMinSize(const SettingsStore &defaults)
{
    // A stored size the page does not offer is still used as it stands.
    return decimal(defaults.string(kMinSizeKey).value_or("")).value_or(kDefaultMinSize);
}

void DuplicatesStore::setSelectedGroup(std::optional<std::string> sha256)
{
    if (sha256 == m_selectedGroup)
        return;
    m_selectedGroup = std::move(sha256);
    emit selectedGroupChanged();
}

void DuplicatesStore::setSelection(DuplicateSelection selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    emit selectionChanged();
}

// ---- preparing and searching -------------------------------------------------------------------

void DuplicatesStore::prepare(const std::optional<ScanReport> &report, const ScanScope &scope)
{
    m_shownReport = report;
    auto arguments = scope.arguments();
    // The stored arguments start out empty, so the first preparation also takes this branch and
    // announces everything. Results and ticks belong to one scope and must not outlive it.
    if (m_scopeArguments != arguments) {
        m_scopeArguments = std::move(arguments);
        m_result.reset();
        m_failure.reset();
        m_selection = {};
        m_selectedGroup.reset();
        m_searchedScan.reset();
        emit resultChanged();
        emit stateChanged();
        emit selectionChanged();
        emit selectedGroupChanged();
    }
    if (!report || !m_hasSearched)
        return;
    // The flag overrides the scan test: a scan already searched at 1 MB has to be searched again
    // after the user picks 10 MB.
    if (!m_needsMinimumSizeSearch && m_searchedScan == report->scanId)
        return;
    search(report);
}

void DuplicatesStore::findDuplicates(const std::optional<ScanReport> &report)
{
    // Kept so that a later change of the minimum size can search for the same report without the
    // page passing it in.
    m_shownReport = report;
    m_hasSearched = true;
    m_defaults.set(kSearchedKey, true);
    emit stateChanged();
    search(report);
}

void DuplicatesStore::setMinimumSize(std::uint64_t bytes)
{
    // An unchanged size returns early as well, so picking the current choice again starts no
    // search.
    if (std::find(kSizeChoices.begin(), kSizeChoices.end(), bytes) == kSizeChoices.end() || bytes == m_minSizeBytes)
        return;
    m_minSizeBytes = bytes;
    m_defaults.set(kMinSizeKey, std::to_string(bytes));
    emit stateChanged();
    if (!m_hasSearched)
        return;
    // Still due when the search cannot start now: the next preparation runs it.
    m_needsMinimumSizeSearch = true;
    if (m_shownReport)
        search(m_shownReport);
}

void DuplicatesStore::stop()
{
    // The store stays in its searching state until the answer arrives, so no second search can
    // start in between.
    m_task.cancel();
}

std::vector<std::string> DuplicatesStore::arguments() const
{
    std::vector<std::string> args { "duplicates", "--min-size", std::to_string(m_minSizeBytes),
                                    "--limit",    "0",          "--progress" };
    // The scope arguments must be set here; search tests them before it calls this.
    args.insert(args.end(), m_scopeArguments->begin(), m_scopeArguments->end());
    return args;
}

void DuplicatesStore::search(const std::optional<ScanReport> &report)
{
    // A busy job centre drops the request quietly: the page prepares again once the job ends.
    if (m_isSearching || !m_scopeArguments || !m_scan.jobs().tryStart(JobCenter::Job::Duplicates))
        return;
    // Cleared only after the job has started, so a request turned away above remains due for the
    // next preparation.
    m_needsMinimumSizeSearch = false;
    m_isSearching = true;
    m_failure.reset();
    // Recorded at the start rather than on success, so prepare does not keep repeating a search
    // that failed or was stopped. The user can still start one through findDuplicates.
    m_searchedScan = scanIdOf(report);
    m_progress.setLatest(std::nullopt);
    emit stateChanged();

    QPointer<DuplicatesStore> self(this);
    // The executor is captured on its own so that the progress callback reads nothing from the
    // store outside the main thread; self is tested only inside the posted task.
    Executor *main = &m_main;
    // Runs on the client's side; each event reaches the progress object on the main thread, in order.
    auto progress = [self, main](const ProgressEvent &event) {
        main->post([self, event] {
            if (self)
                self->m_progress.setLatest(event);
        });
    };
    m_task = m_client.request<DuplicatesResult>(arguments(), std::nullopt, std::move(progress), m_main,
                                                [self](EngineResult<Answer<DuplicatesResult>> answer) {
                                                    if (self)
                                                        self->answered(std::move(answer));
                                                });
}

// Failure can come from the request itself, from the envelope's status or from decoding the
// payload. None of them clears the previous result.
void DuplicatesStore::answered(EngineResult<Answer<DuplicatesResult>> answer)
{
    if (!answer) {
        m_failure = EngineStore::message(answer.error());
        return endSearch();
    }
    switch (answer.value().envelope.status) {
    case EnvelopeStatus::Cancelled:
        return endSearch();
    case EnvelopeStatus::Ok:
        break;
    default:
        m_failure = EngineQuery::failureMessage(answer.value().envelope, kSearchFailed);
        return endSearch();
    }
    // Only an Ok envelope gets here, but its payload may still have failed to decode.
    decoded(std::move(answer.value().payload));
}

void DuplicatesStore::decoded(EngineResult<DuplicatesResult> result)
{
    if (result)
        apply(std::move(result.value()));
    else
        m_failure = EngineStore::message(result.error());
    endSearch();
}

void DuplicatesStore::apply(DuplicatesResult result)
{
    m_result = std::move(result);
    emit resultChanged();
    // The old ticks are checked against the new sets after the result is in place, so the page
    // never pairs them with sets they do not fit.
    setSelection(m_selection.pruned(*m_result));
    const auto &groups = m_result->groups;
    const bool stillThere = m_selectedGroup && std::any_of(groups.begin(), groups.end(), [this](const auto &group) {
                                return group.sha256 == *m_selectedGroup;
                            });
    // A picked set that is still listed stays picked; otherwise the first set is taken, or none
    // when the result is empty.
    if (!stillThere)
        setSelectedGroup(groups.empty() ? std::nullopt : std::optional(groups.front().sha256));
}

void DuplicatesStore::endSearch()
{
    // The flag is cleared before the job is given back, so a preparation that follows the end of
    // the job is not turned away by search.
    m_isSearching = false;
    emit stateChanged();
    m_scan.jobs().finish(JobCenter::Job::Duplicates);
}

// ---- ticks and deletion ------------------------------------------------------------------------

void DuplicatesStore::toggle(const DuplicatesResult::Member &member, const DuplicatesResult::Group &group)
{
    setSelection(m_selection.toggling(member, group));
}

void DuplicatesStore::keep(DuplicateSelection::Keep keep)
{
    if (m_result)
        setSelection(DuplicateSelection::keeping(keep, *m_result));
}

void DuplicatesStore::clearSelection()
{
    setSelection({});
}

bool DuplicatesStore::deleteChecked()
{
    // The list is built from the current result, so only listed copies are handed over. When the
    // cleanup store refuses, the ticks stay for another try.
    if (!m_result || !m_cleanup.deleteCopies(m_selection.tickedPaths(*m_result)))
        return false;
    setSelection({});
    return true;
}

} // namespace sorvik

#include "moc_DuplicatesStore.cpp"
