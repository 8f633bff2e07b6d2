/*
 * Keeps the list of large items, a separate short preview, and the filters, ticks and selection
 * that go with them. load and loadPreview both send their request through fetch, and each has its
 * own generation counter, so an answer overtaken by a newer request of the same kind is ignored. A
 * change of filters is saved, announced and then reloads whatever it affects, using the report and
 * scope of the last load. New lists pass through applyList, which drops ticks and selections that
 * no longer match. showItem loosens the filters and leaves a pending selection for a later list to
 * pick up.
 */
#include "SorvikKit/files/LargeFilesStore.h"

#include "SorvikKit/channel/EngineQuery.h"
#include "SorvikKit/cleaning/CleanupStore.h"
#include "shared/core/SaturatingSum.h"
#include "shared/settings/SettingsStore.h"

#include <QPointer>

#include <algorithm>
#include <charconv>

namespace sorvik {
namespace {

using Age = LargeFilters::Age;

// Written by ageText and read back by storedAge, so both must use the same word.
constexpr std::string_view kAnyTime = "any";
constexpr std::chrono::seconds kDay { 86'400 };

std::optional<std::uint64_t> decimal(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, trailing characters such as in "10 MB", a sign, or a number beyond 64 bits all
    // give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Absent or "any" is any time; otherwise one of the day counts. Anything else is invalid.
std::optional<Age> storedAge(const std::optional<std::string> &text)
{
    if (!text || *text == kAnyTime)
        return Age::anyTime;
    const auto days = decimal(*text);
    // Limits the number before the cast to a signed type, where a huge stored value would turn
    // negative.
    if (!days || *days > 1000)
        return std::nullopt;
    return LargeFilters::ageFromDays(static_cast<std::int64_t>(*days));
}

std::string ageText(Age age)
{
    const auto days = LargeFilters::days(age);
    return days ? std::to_string(*days) : std::string(kAnyTime);
}

std::vector<std::string> withScope(std::vector<std::string> args, const ScanScope &scope)
{
    for (auto &argument : scope.arguments())
        args.push_back(std::move(argument));
    return args;
}

// The largest allowed minimum size that the item still reaches, else the smallest allowed one.
std::uint64_t sizeLetting(std::uint64_t bytes)
{
    // Relies on the choices being in ascending order. With choices 10, 50 and 100, an item of 70
    // gives 50, and an item of 5 reaches none and gives 10.
    const auto &choices = LargeFilters::sizeChoices();
    for (auto it = choices.rbegin(); it != choices.rend(); ++it) {
        if (*it <= bytes)
            return *it;
    }
    return choices.front();
}

} // namespace

LargeFilesStore::LargeFilesStore(EngineClient &client, SettingsStore &defaults, Executor &mainThread,
                                 const Clock &clock, CleanupStore *cleanup, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_defaults(defaults)
    , m_main(mainThread)
    , m_clock(clock)
    , m_cleanup(cleanup)
    , m_filters(storedFilters(defaults))
{ }

LargeFilters LargeFilesStore::storedFilters(const SettingsStore &defaults)
{
    const auto size = decimal(defaults.string(kMinSizeKey).value_or(""));
    const auto notOpened = storedAge(defaults.string(kNotOpenedKey));
    const auto notModified = storedAge(defaults.string(kNotModifiedKey));
    const auto &choices = LargeFilters::sizeChoices();
    // The stored filters are taken as a whole or not at all: one invalid value discards the others
    // too. A missing size counts as invalid, so a first start gets the defaults, whereas a missing
    // age merely means any time.
    if (!size || std::find(choices.begin(), choices.end(), *size) == choices.end() || !notOpened || !notModified)
        return LargeFilters::defaults();
    return { defaults.boolean(kFoldersKey), *size, *notOpened, *notModified };
}

void LargeFilesStore::setSelection(std::optional<std::string> path)
{
    if (path == m_selection)
        return;
    m_selection = std::move(path);
    emit changed();
}

bool LargeFilesStore::canBeTicked(const LargeItem &item)
{
    // A lossy path names another file than the one shown: never delete it.
    return item.selectable && !item.path.lossy;
}

std::vector<LargeItem> LargeFilesStore::checkedItems() const
{
    std::vector<LargeItem> items;
    if (!m_result)
        return items;
    // Items come out in the list's order, and a ticked path that is not in the list is left out.
    std::copy_if(m_result->items.begin(), m_result->items.end(), std::back_inserter(items),
                 [this](const LargeItem &item) { return m_checked.contains(item.path.display); });
    return items;
}

std::uint64_t LargeFilesStore::checkedBytes() const
{
    std::uint64_t total = 0;
    // The sum stops at the largest value instead of wrapping round.
    for (const auto &item : checkedItems())
        total = saturatingAdd(total, item.allocatedBytes);
    return total;
}

// ---- loading -----------------------------------------------------------------------------------

void LargeFilesStore::fetch(std::vector<std::string> args,
                            std::function<void(LargeFilesStore &, QueryResult<LargeItems>)> apply)
{
    // If the store is gone when the answer arrives, nothing runs, and that includes the caller's
    // done callback, which sits inside apply.
    QPointer<LargeFilesStore> self(this);
    EngineQuery::fetch<LargeItems>(m_client, m_main, std::move(args), kTimeout, "The engine couldn’t answer large.",
                                   [self, apply = std::move(apply)](QueryResult<LargeItems> answer) {
                                       if (self)
                                           apply(*self, std::move(answer));
                                   });
}

void LargeFilesStore::load(const std::optional<ScanReport> &report, const ScanScope &scope, Done done)
{
    // Raised even when there is no report, so that an answer still on its way cannot refill the
    // list cleared below.
    const std::int64_t generation = ++m_generation;
    m_failure.reset();
    m_lastReport = report;
    m_lastScope = scope;
    if (!report) {
        m_result.reset();
        m_checked.clear();
        m_selection.reset();
        m_loaded = false;
        m_isLoading = false;
        emit changed();
        if (done)
            done();
        return;
    }
    // Set when the request goes out, not when it is answered, so a filter change made meanwhile
    // also reloads the list.
    m_loaded = true;
    m_isLoading = true;
    emit changed();
    fetch(withScope(m_filters.arguments(kListLimit), scope),
          [generation, done = std::move(done)](LargeFilesStore &store, QueryResult<LargeItems> answer) {
              // done runs even when listAnswered ignores an overtaken answer, so each caller hears
              // back about its own request.
              store.listAnswered(generation, std::move(answer));
              if (done)
                  done();
          });
}

void LargeFilesStore::listAnswered(std::int64_t generation, QueryResult<LargeItems> answer)
{
    // If load runs twice, the first answer carries 1 while the counter is at 2 and is dropped
    // here. m_isLoading stays true for the second answer to clear.
    if (generation != m_generation)
        return;
    // A failure leaves the previous list and its ticks in place beside the message.
    if (auto *failure = std::get_if<QueryFailure>(&answer))
        m_failure = failure->message;
    else
        applyList(std::move(std::get<LargeItems>(answer)));
    m_isLoading = false;
    emit changed();
}

void LargeFilesStore::applyList(LargeItems items)
{
    m_result = std::move(items);
    std::set<std::string> kept;
    for (const auto &item : m_result->items) {
        // An item may have become unselectable since it was ticked, so being listed is not enough
        // to keep the tick.
        if (canBeTicked(item) && m_checked.contains(item.path.display))
            kept.insert(item.path.display);
    }
    m_checked = std::move(kept);

    const auto listed = [this](const std::optional<std::string> &path) {
        return path && std::any_of(m_result->items.begin(), m_result->items.end(), [&](const LargeItem &item) {
                   return item.path.display == *path;
               });
    };
    // The shown selection goes when its item is not listed, but a pending one waits. After
    // showItem on A, a list without A clears m_selection and keeps A pending; a later list with A
    // selects it, unless a list holding another current selection has ended the wait first.
    if (m_selection && !listed(m_selection))
        m_selection.reset();
    if (listed(m_pendingSelection))
        m_selection = std::exchange(m_pendingSelection, std::nullopt);
    else if (listed(m_selection))
        m_pendingSelection.reset();
}

void LargeFilesStore::loadPreview(const std::optional<ScanReport> &report, const ScanScope &scope, Done done)
{
    // Counted apart from m_generation, so loading the list does not discard a preview under way,
    // nor the reverse.
    const std::int64_t generation = ++m_previewGeneration;
    m_previewReport = report;
    m_previewScope = scope;
    m_previewFailure.reset();
    if (!report) {
        m_preview.reset();
        emit changed();
        if (done)
            done();
        return;
    }
    // Of the filters only the folders switch applies here. The minimum size is 0 and the ages are
    // left out, so the preview can show items that the list filters away.
    std::vector<std::string> args { "large" };
    if (m_filters.folders)
        args.push_back("--folders");
    args.insert(args.end(), { "--min-size", "0", "--limit", std::to_string(kPreviewLimit) });
    fetch(withScope(std::move(args), scope),
          [generation, done = std::move(done)](LargeFilesStore &store, QueryResult<LargeItems> answer) {
              store.previewAnswered(generation, std::move(answer));
              if (done)
                  done();
          });
}

void LargeFilesStore::previewAnswered(std::int64_t generation, QueryResult<LargeItems> answer)
{
    if (generation != m_previewGeneration)
        return;
    if (auto *failure = std::get_if<QueryFailure>(&answer)) {
        // Unlike the list, an old preview is not kept beside a failure.
        m_preview.reset();
        m_previewFailure = failure->message;
    } else {
        m_preview = std::move(std::get<LargeItems>(answer));
    }
    emit changed();
}

// ---- filters -----------------------------------------------------------------------------------

void LargeFilesStore::setFilters(const LargeFilters &filters)
{
    if (filters == m_filters)
        return;
    // Must be compared before m_filters is overwritten on the next line.
    const bool switchedKind = filters.folders != m_filters.folders;
    m_filters = filters;
    saveFilters();
    emit changed();

    QPointer<LargeFilesStore> self(this);
    if (m_loaded) {
        // The task reads the report and scope when it runs, so it repeats the latest load even if
        // another one came in between.
        m_main.post([self] {
            if (self)
                self->load(self->m_lastReport, self->m_lastScope);
        });
    }
    // The other filters have no effect on the preview's request, so only this switch calls for a
    // new one.
    if (switchedKind) {
        m_main.post([self] {
            if (self)
                self->loadPreview(self->m_previewReport, self->m_previewScope);
        });
    }
}

void LargeFilesStore::saveFilters()
{
    // Sizes and ages are stored as text in the form storedFilters accepts, with the word for any
    // time where there is no day count.
    m_defaults.set(kFoldersKey, m_filters.folders);
    m_defaults.set(kMinSizeKey, std::to_string(m_filters.minSize));
    m_defaults.set(kNotOpenedKey, ageText(m_filters.notOpened));
    m_defaults.set(kNotModifiedKey, ageText(m_filters.notModified));
}

void LargeFilesStore::resetFilters()
{
    // Keeping the folders switch as it is also means that a reset does not reload the preview.
    setFilters({ m_filters.folders, LargeFilters::defaults().minSize, Age::anyTime, Age::anyTime });
}

void LargeFilesStore::showItem(const LargeItem &item, bool folders)
{
    LargeFilters relaxed = m_filters;
    relaxed.folders = folders;
    // Only filters that would hide the item are loosened. A size already low enough stays as the
    // user set it.
    if (item.allocatedBytes < relaxed.minSize)
        relaxed.minSize = sizeLetting(item.allocatedBytes);

    const SystemTime now = m_clock.now();
    // The age's value serves as its number of days. At 30 days, an item dated 40 days ago passes
    // and one dated 10 days ago does not; a date exactly on the limit passes, and a missing date
    // never does.
    const auto olderThan = [now](Age age, const std::optional<json::SystemTime> &date) {
        return date && *date <= now - kDay * static_cast<int>(age);
    };
    // An item without an opened date passes the opened filter; one without a modified date does not.
    if (relaxed.notOpened != Age::anyTime && item.opened && !olderThan(relaxed.notOpened, item.opened))
        relaxed.notOpened = Age::anyTime;
    if (relaxed.notModified != Age::anyTime && !olderThan(relaxed.notModified, item.modified))
        relaxed.notModified = Age::anyTime;

    setFilters(relaxed);
    // Set after setFilters, whose reload is posted. The first assignment shows the selection at
    // once; the second lets it survive a list that does not contain the item yet.
    m_selection = item.path.display;
    m_pendingSelection = item.path.display;
    emit changed();
}

void LargeFilesStore::toggle(const std::string &path)
{
    if (!m_result)
        return;
    const auto item = std::find_if(m_result->items.begin(), m_result->items.end(),
                                   [&](const LargeItem &candidate) { return candidate.path.display == path; });
    // Paths that are not listed, and items that may not be ticked, are ignored without a signal.
    if (item == m_result->items.end() || !canBeTicked(*item))
        return;
    // erase returns how many entries it removed, so 0 means the path was not ticked and has to be
    // added.
    if (!m_checked.erase(path))
        m_checked.insert(path);
    emit changed();
}

bool LargeFilesStore::deleteChecked()
{
    std::vector<std::string> paths;
    for (const auto &item : checkedItems())
        paths.push_back(item.path.display);
    // Without a cleanup store, or when it refuses, the ticks are left as they were.
    if (!m_cleanup || !m_cleanup->deleteItems(std::move(paths), CleanupStore::Kind::large))
        return false;
    m_checked.clear();
    emit changed();
    return true;
}

} // namespace sorvik

#include "moc_LargeFilesStore.cpp"
