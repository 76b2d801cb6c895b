#include "platform/pim/store.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/categories.h"
#include "platform/pim/own_addresses.h"
#include "platform/pim/pim.h"
#include "platform/pim/series_cache.h"
#include "platform/pim/vdir.h"
#include "platform/pim/watcher.h"
#include "platform/window/window.h"

namespace device::pim {
namespace {

namespace fs = std::filesystem;

constexpr UINT kChangeNotification = 0x3FD;  // WM_DBNOTIFICATION
constexpr const char* kSeriesCacheName = "series.cache";

// Files per reading thread at the least: fewer are not worth a thread.
constexpr std::size_t kFilesPerThread = 64;
constexpr unsigned kMaxReadingThreads = 8;
// Calendars of up to so many items are checked against the series cache
// before they are shown.
constexpr std::size_t kCheckedBeforeShowing = 4096;
// Files parsed between two takes of the libical lock.
constexpr std::size_t kFilesPerBatch = 32;

struct ParsedFile {
    IcalComponent root;
    FileStamp stamp;
};

// The cores this process may run on (fewer than the machine's when pinned).
std::size_t UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::thread::hardware_concurrency();
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

// A file's content; what cannot be read is reported, unless it is gone.
std::optional<FileContent> ReadReported(const fs::path& path) {
    std::string problem;
    std::optional<FileContent> content = ReadCalendarFile(path, &problem);
    std::error_code error;
    if (!content && fs::exists(fs::symlink_status(path, error)))
        ReportFileProblem(path.string(), problem + "; it is not shown");
    return content;
}

ParsedFile ParseFile(const fs::path& path) {
    std::optional<FileContent> content = ReadReported(path);
    if (!content) return {};
    std::string problem;
    const ReadingFile reading(path.string());  // names what the parse reports
    ParsedFile parsed{ParseCalendar(content->text, &problem), content->stamp};
    if (!parsed.root) ReportFileProblem(path.string(), problem + "; it is not shown");
    return parsed;
}

// Runs `work(first, end)` over [0, count) in batches, on several threads
// when there is enough to do.
template <class Work>
void InBatches(std::size_t count, std::size_t batch, Work work) {
    std::atomic<std::size_t> next = 0;
    const auto run = [&] {
        for (std::size_t first = next.fetch_add(batch); first < count;
             first = next.fetch_add(batch))
            work(first, std::min(count, first + batch));
    };
    const std::size_t threads = std::clamp<std::size_t>(
        std::min<std::size_t>(UsableCores(), count / kFilesPerThread), 1, kMaxReadingThreads);
    std::vector<std::jthread> helpers;
    for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(run);
    run();
}

constexpr std::uint16_t kNoCollection = 0xFFFF;

// Files as the index keeps them: packed when plain, alone in its file and
// of a known collection, whole otherwise; neither for a file that is not shown.
struct ReadFiles {
    std::vector<PackedSeries> packed;  // per file: empty where it is not packed
    // (file, series) in file order; a file of several series has several.
    std::vector<std::pair<std::size_t, std::shared_ptr<Series>>> whole;

    // Calls visit(PackedSeries*, Series*) for each series shown, in order
    // (one of the two null).
    template <class Visit>
    void forEachShown(Visit visit) {
        auto next = whole.begin();
        for (std::size_t file = 0; file < packed.size(); ++file) {
            if (!packed[file].empty()) visit(&packed[file], nullptr);
            for (; next != whole.end() && next->first == file; ++next)
                visit(nullptr, next->second.get());
        }
    }
    // The number of files with whole series.
    std::size_t wholeFiles() const {
        std::size_t files = 0;
        for (std::size_t i = 0; i < whole.size(); ++i)
            files += i == 0 || whole[i].first != whole[i - 1].first;
        return files;
    }
};

// Reads and parses `count` files on several threads, in batches whose
// zone lookups take the libical lock once. `pathOf(i)` is the path of
// file i, `collectionOf(i)` the number of its collection or kNoCollection.
template <class PathOf, class CollectionOf>
ReadFiles ReadAll(std::size_t count, PathOf pathOf, CollectionOf collectionOf) {
    ReadFiles read;
    read.packed.resize(count);
    // Each batch's whole series apart, joined in file order at the end.
    std::vector<std::vector<std::pair<std::size_t, std::shared_ptr<Series>>>> whole(
        (count + kFilesPerBatch - 1) / kFilesPerBatch);
    InBatches(count, kFilesPerBatch, [&](std::size_t first, std::size_t end) {
        std::vector<std::string> paths(end - first);
        std::vector<ParsedFile> parsed(end - first);
        for (std::size_t i = first; i < end; ++i) {
            paths[i - first] = pathOf(i);
            parsed[i - first] = ParseFile(paths[i - first]);
        }
        std::vector<std::vector<Series>> series(end - first);
        {
            auto libical = LockLibical();
            for (std::size_t i = 0; i < end - first; ++i) {
                if (!parsed[i].root) continue;
                const ReadingFile reading(paths[i]);
                series[i] = SeriesOf(parsed[i].root);
            }
        }
        for (std::size_t i = 0; i < end - first; ++i) {
            const std::uint16_t collection = collectionOf(first + i);
            for (Series& one : series[i]) {
                one.path = paths[i];
                one.stamp = parsed[i].stamp;
                if (collection != kNoCollection && PackedSeries::Packs(one))
                    read.packed[first + i] = PackedSeries(one, collection);
                else
                    whole[first / kFilesPerBatch].emplace_back(
                        first + i, std::make_shared<Series>(std::move(one)));
            }
        }
    });
    for (auto& batch : whole)
        for (auto& one : batch) read.whole.push_back(std::move(one));
    return read;
}

// The calendar's file names, each collection's in name order, in one
// buffer: far smaller than paths, or than a string each.
class ListedFiles {
public:
    void add(const fs::path& collection, std::uint16_t number) {
        const std::size_t first = entries_.size();
        ForEachCalendarFileName(collection, [&](std::string_view name) {
            entries_.push_back({static_cast<std::uint32_t>(names_.size()),
                                static_cast<std::uint16_t>(name.size()), number});
            names_.append(name);
        });
        std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(),
                  [&](const Entry& a, const Entry& b) { return nameOf(a) < nameOf(b); });
    }
    std::size_t size() const { return entries_.size(); }
    std::string_view nameOf(std::size_t i) const { return nameOf(entries_[i]); }
    std::uint16_t collectionOf(std::size_t i) const { return entries_[i].collection; }

private:
    struct Entry {
        std::uint32_t start;
        std::uint16_t length;
        std::uint16_t collection;
    };
    std::string_view nameOf(const Entry& entry) const {
        return std::string_view(names_).substr(entry.start, entry.length);
    }
    std::string names_;
    std::vector<Entry> entries_;
};

// The watcher reports a collection that went away as its directory: it
// stands for the files of that directory that the index holds.
std::vector<fs::path> WithCollectionFiles(const std::vector<fs::path>& reported,
                                          const Snapshot& snapshot) {
    std::vector<fs::path> files;
    for (const fs::path& path : reported) {
        if (IsCalendarFile(path)) {
            files.push_back(path);
            continue;
        }
        for (const auto& series : snapshot.wholeSeries())
            if (fs::path(series->path).parent_path() == path) files.push_back(series->path);
        const std::vector<std::string>& collections = snapshot.packed()->collections();
        const auto number =
            std::find(collections.begin(), collections.end(), path.native()) - collections.begin();
        snapshot.forEachPacked([&](std::uint32_t, const PackedSeries& item) {
            if (item.collection() == number) files.push_back(snapshot.packed()->pathOf(item));
        });
    }
    return files;
}

std::uint16_t CollectionOf(const PackedSeries& item) { return item.collection(); }
std::uint16_t CollectionOf(std::uint16_t number) { return number; }

// The files that are not as the snapshot holds them: new ones, gone ones
// and changed ones. Stops early, with what it found, when asked to.
std::vector<fs::path> FilesNotAsKept(const Snapshot& snapshot,
                                     const std::vector<fs::path>& collections,
                                     std::stop_token stop) {
    std::vector<fs::path> suspects;
    std::unordered_set<std::string_view> whole;
    for (const auto& series : snapshot.wholeSeries()) whole.insert(series->path);
    const PackedList& packed = *snapshot.packed();
    const std::vector<PackedSeries>& items = packed.items();
    // New files: each listed name looked up among its collection's packed
    // items (in name order), so that no list of a large calendar's names is
    // held beside the views.
    for (const fs::path& collection : collections) {
        const auto known = std::find(packed.collections().begin(), packed.collections().end(),
                                     collection.native());
        const auto number = static_cast<std::uint16_t>(known - packed.collections().begin());
        // A pair, not a structured binding: the lambda below captures its ends.
        const auto range = std::equal_range(
            items.begin(), items.end(), number,
            [](const auto& a, const auto& b) { return CollectionOf(a) < CollectionOf(b); });
        const auto first = range.first, end = range.second;
        ForEachCalendarFileName(collection, [&](std::string_view name) {
            if (stop.stop_requested()) return;
            const auto item = std::lower_bound(
                first, end, name,
                [](const PackedSeries& a, std::string_view n) { return a.name() < n; });
            if (item != end && item->name() == name) return;
            fs::path path = collection / name;
            if (!whole.contains(path.native())) suspects.push_back(std::move(path));
        });
    }
    // Changed and gone files, by their stamps.
    const std::uint32_t base = snapshot.wholeBase();
    const std::size_t count = base + snapshot.wholeSeries().size();
    std::vector<char> differs(count, 0);
    InBatches(count, kFilesPerBatch * 8, [&](std::size_t first, std::size_t end) {
        for (std::size_t index = first; index < end && !stop.stop_requested(); ++index) {
            if (index < base && snapshot.gone()[index]) continue;
            const std::string path = snapshot.pathOf(index);
            const std::optional<FileStamp> now = StampOf(path);
            differs[index] = !now || *now != snapshot.stampOf(index);
        }
    });
    for (std::size_t index = 0; index < count; ++index)
        if (differs[index]) suspects.emplace_back(snapshot.pathOf(index));
    return suspects;
}

// A file libical could not read cleanly is never rewritten; nor is a link,
// whose replacement would either write outside the calendar or break it.
bool Writable(const Series& series) {
    std::error_code error;
    return !series.readOnly && !fs::is_symlink(series.path, error) && !error;
}

std::string WithUid(const std::string& text, const std::string& uid) {
    CalendarText calendar(text);
    for (std::size_t event = 0; event < calendar.eventCount(); ++event)
        calendar.setProperty(event, "UID", TextProperty("UID", FromUtf8(uid)));
    return calendar.text();
}

// The occurrence a message speaks of: none when it holds the series' own
// event, else the first changed occurrence's.
std::optional<LocalSeconds> OccurrenceOf(const CalendarText& incoming) {
    std::optional<LocalSeconds> first;
    for (std::size_t event = 0; event < incoming.eventCount(); ++event) {
        const std::optional<LocalSeconds> id = incoming.recurrenceId(event);
        if (!id) return std::nullopt;
        if (!first) first = id;
    }
    return first;
}

// The fields of the series, or of one of its occurrences.
Fields FieldsAt(const Series& series, std::optional<LocalSeconds> occurrence) {
    if (!occurrence) return series.master;
    if (const Override* change = series.overrideAt(*occurrence)) return change->fields;
    Fields fields = series.master;
    fields.end = *occurrence + (fields.end - fields.start);
    fields.start = *occurrence;
    return fields;
}

// A cancellation older than the version the calendar holds (the organiser
// has sent a newer invitation since) removes nothing.
bool Outdated(const CalendarText& cancellation, const std::string& stored, const std::string& uid,
              std::optional<LocalSeconds> occurrence) {
    const CalendarText file(stored);
    const std::optional<std::size_t> event = EventFor(file, uid, occurrence);
    return event && VersionOf(cancellation, 0).sequence < VersionOf(file, *event).sequence;
}

bool Wrote(ImportedSeries::Outcome outcome) {
    using Outcome = ImportedSeries::Outcome;
    return outcome == Outcome::kAdded || outcome == Outcome::kUpdated ||
           outcome == Outcome::kCancelled || outcome == Outcome::kAnswered;
}

// The day an import shows for a series: where it is now, or was.
LocalSeconds DayToShow(const ImportedSeries& series) {
    using Outcome = ImportedSeries::Outcome;
    switch (series.outcome) {
        case Outcome::kAdded:
        case Outcome::kUpdated:
            return series.after.start;
        case Outcome::kNotInCalendar:
        case Outcome::kNotWritten:
            return kNoDate;
        default:
            return series.before.start;
    }
}

struct CreatedFile {
    fs::path path;
    FileStamp stamp;
};
// A new file of the collection holding one series' `text`, named by its UID
// when that makes a safe name not taken yet, else by a fresh one.
std::optional<CreatedFile> CreateSeriesFile(const fs::path& collection, const std::string& uid,
                                            const std::string& text) {
    std::string name = IsSafeFileName(uid) ? uid : MintUid();
    for (int attempt = 0; attempt < 4; ++attempt, name = MintUid()) {
        fs::path file = collection / (name + ".ics");
        if (const std::optional<FileStamp> stamp = CreateFile(file, text))
            return CreatedFile{std::move(file), *stamp};
    }
    return std::nullopt;
}

// The calendar's folder spelt without a trailing separator, so that each
// file has one spelling: the index finds a file by its path.
fs::path WithoutTrailingSeparator(const fs::path& folder) {
    const fs::path normal = folder.lexically_normal();
    return normal.has_relative_path() && !normal.has_filename() ? normal.parent_path() : normal;
}

}  // namespace

Store::Store(fs::path root)
    : root_(WithoutTrailingSeparator(root)),
      oidFile_(DeviceFolder() / "oids.db"),
      oids_(oidFile_) {}

Store::~Store() { close(); }

std::shared_ptr<Store> Store::Open(HWND window) {
    if (const std::u16string problem = CalendarFolderProblem(); !problem.empty()) {
        std::fprintf(stderr, "pellucan: %s\n", ToUtf8(problem).c_str());
        return nullptr;
    }
    std::shared_ptr<Store> store(new Store(CalendarFolder()));
    store->window_ = window;
    BuildLibicalGlobals();
    store->loader_ = std::jthread([raw = store.get()](std::stop_token stop) { raw->load(stop); });
    return store;
}

std::vector<fs::path> Store::watch() {
    // A collection made after this is the watcher's to report. What writes
    // killed midway left in them goes first.
    std::vector<fs::path> collections = Collections(root_);
    for (const fs::path& collection : collections) RemoveStaleScratchFiles(collection);
    watcher_ = std::make_unique<Watcher>(collections, [this](const std::vector<fs::path>& files) {
        if (refresh(files) && window_) PostMessageW(window_, kChangeNotification, 0, 0);
    });
    return collections;
}

void Store::close() {
    if (!loader_.joinable()) return;
    loader_.request_stop();
    loader_.join();
    watcher_.reset();
    {
        std::lock_guard choices(choicesLock_);
        if (persisting_.joinable()) persisting_.join();
    }
    // What changed since the cache was written (the program's own writes,
    // other programs' changes) is kept for the next start.
    if (snapshot() != cached_) keepCache(snapshot());
}

CacheOwner Store::cacheOwner() const { return {root_, oidFile_, kSystemZoneRules}; }

void Store::keepCache(std::shared_ptr<const Snapshot> kept) {
    WriteSeriesCache(DeviceFolder() / kSeriesCacheName, cacheOwner(), *kept);
    cached_ = std::move(kept);
}

void Store::load(std::stop_token stop) {
    std::optional<KeptIndex> kept =
        ReadSeriesCache(DeviceFolder() / kSeriesCacheName, cacheOwner());
    // Watching starts before the files are read (or checked against the
    // cache), so that no change made meanwhile is missed; its refreshes
    // wait for the first snapshot.
    if (!kept) {
        readCalendar(watch());
        keepCache(snapshot());
        return;
    }
    startFromCache(std::move(*kept), stop);
    // A check cut short leaves the cache as it was: the next start checks again.
    if (stop.stop_requested()) return;
    if (snapshot() != cached_) keepCache(snapshot());
}

void Store::publishFirst(std::shared_ptr<const Snapshot> first) {
    JoinCalendarCategories(*first, categories_);
    rereadCalendars();
    {
        std::lock_guard guard(snapshotLock_);
        current_ = std::move(first);
    }
    loaded_.notify_all();
}

// Every file of the calendar, read as the start's packed list and whole series.
void Store::readCalendar(const std::vector<fs::path>& collections) {
    ListedFiles files;
    std::vector<std::string> directories;
    for (std::size_t collection = 0; collection < collections.size(); ++collection) {
        directories.push_back(collections[collection].native());
        files.add(collections[collection],
                  static_cast<std::uint16_t>(std::min<std::size_t>(collection, kNoCollection)));
    }
    ReadFiles read = ReadAll(
        files.size(),
        [&](std::size_t i) {
            return (collections[files.collectionOf(i)] / files.nameOf(i)).native();
        },
        [&](std::size_t i) { return files.collectionOf(i); });
    files = {};
    std::vector<std::uint32_t> oids;
    {
        std::vector<std::string_view> uids;
        read.forEachShown([&](const PackedSeries* packed, const Series* whole) {
            uids.push_back(packed ? packed->uid() : std::string_view(whole->uid));
        });
        oids = oids_.oidsFor(uids);
    }
    Snapshot::SeriesList whole;
    std::size_t next = 0;
    read.forEachShown([&](PackedSeries* packed, Series* series) {
        if (packed) packed->setOid(oids[next++]);
        if (series) series->oid = oids[next++];
    });
    for (auto& [file, series] : read.whole) whole.push_back(std::move(series));
    // Moved within the list: no second list of a calendar's items.
    std::erase_if(read.packed, [](const PackedSeries& packed) { return packed.empty(); });
    publishFirst(std::make_shared<const Snapshot>(
        std::make_shared<const PackedList>(std::move(directories), std::move(read.packed)),
        std::vector<bool>(), std::move(whole)));
}

// Shows the calendar as the cache keeps it (parsing only the files that
// repeat), then checks every file against it.
void Store::startFromCache(KeptIndex kept, std::stop_token stop) {
    ReadFiles read = ReadAll(
        kept.others.size(), [&](std::size_t i) { return kept.others[i]; },
        [](std::size_t) { return kNoCollection; });
    std::vector<std::string_view> uids;
    for (const auto& [file, series] : read.whole) uids.push_back(series->uid);
    const std::vector<std::uint32_t> oids = oids_.oidsFor(uids);
    Snapshot::SeriesList whole;
    for (auto& [file, series] : read.whole) {
        series->oid = oids[whole.size()];
        whole.push_back(std::move(series));
    }
    // The cache stands for the first snapshot unless one of its other files is gone.
    const bool othersRead = read.wholeFiles() == kept.others.size();
    auto first = std::make_shared<const Snapshot>(std::move(kept.packed), std::vector<bool>(),
                                                  std::move(whole));
    if (othersRead) cached_ = first;
    // A small calendar is checked before it is shown (in a few
    // milliseconds); a large one is shown at once and then checked, its
    // changes shown as other programs' changes are.
    const std::size_t items = first->wholeBase() + first->wholeSeries().size();
    if (items <= kCheckedBeforeShowing) {
        const std::vector<fs::path> suspects = FilesNotAsKept(*first, watch(), stop);
        if (!suspects.empty()) first = afterChanges(*first, changesOf(*first, suspects));
        publishFirst(std::move(first));
        return;
    }
    publishFirst(std::move(first));
    const std::vector<fs::path> suspects = FilesNotAsKept(*snapshot(), watch(), stop);
    if (!stop.stop_requested() && !suspects.empty() && refresh(suspects) && window_)
        PostMessageW(window_, kChangeNotification, 0, 0);
}

std::unique_lock<std::mutex> Store::lockForWriting() {
    snapshot();  // the first reading is done: its files and OIDs come first
    return std::unique_lock(writeLock_);
}

std::shared_ptr<const Snapshot> Store::snapshot() const {
    std::unique_lock guard(snapshotLock_);
    loaded_.wait(guard, [this] { return current_ != nullptr; });
    return current_;
}

void Store::replace(const fs::path& path, FileSeries series) {
    replace({{path, std::move(series)}});
}

// The snapshot after a batch of file changes.
std::shared_ptr<const Snapshot> Store::afterChanges(const Snapshot& before,
                                                    std::vector<FileChange> changes) {
    Snapshot::SeriesList list = before.wholeSeries();
    std::vector<bool> gone = before.gone();
    std::unordered_map<std::string, std::vector<std::size_t>> byPath;  // each file's places
    for (std::size_t i = 0; i < list.size(); ++i) byPath[list[i]->path].push_back(i);
    for (FileChange& change : changes) {
        std::vector<std::size_t>& places = byPath[change.path.native()];
        // A packed item changed is whole from now on.
        if (const std::int64_t packed = before.findPath(change.path.native());
            places.empty() && packed >= 0 && packed < before.wholeBase())
            gone[static_cast<std::size_t>(packed)] = true;
        // The file's new series take its old places, in order; what is
        // left over is added, or gone.
        for (std::size_t at = 0; at < change.series.size(); ++at) {
            if (at == places.size()) {
                places.push_back(list.size());
                list.emplace_back();
            }
            list[places[at]] = std::move(change.series[at]);
        }
        for (std::size_t at = change.series.size(); at < places.size(); ++at)
            list[places[at]] = nullptr;
        places.resize(change.series.size());
    }
    std::erase(list, nullptr);
    return std::make_shared<const Snapshot>(before.packed(), std::move(gone), std::move(list));
}

void Store::replace(std::vector<FileChange> changes) {
    // One new snapshot for the whole batch.
    std::shared_ptr<const Snapshot> next = afterChanges(*snapshot(), std::move(changes));
    {
        std::lock_guard guard(snapshotLock_);
        current_ = std::move(next);
    }
    notifyListener();
}

void Store::notifyListener() {
    std::function<void()> listener;
    {
        std::lock_guard guard(listenerLock_);
        listener = listener_;
    }
    if (listener) listener();
}

bool Store::rereadCalendars() {
    std::lock_guard choices(choicesLock_);
    // A choice still on its way to the registry is read back once it is there.
    if (persisting_.joinable()) persisting_.join();
    return publishCalendars(std::make_shared<const std::vector<Calendar>>(ReadCalendars(root_)));
}

bool Store::publishCalendars(std::shared_ptr<const std::vector<Calendar>> next) {
    std::vector<std::string> hidden;
    for (const Calendar& calendar : *next)
        if (!calendar.shown)
            hidden.push_back(calendar.isOther() ? root_.native()
                                                : (root_ / calendar.folder).native());
    std::lock_guard guard(snapshotLock_);
    if (calendars_ && *calendars_ == *next) return false;
    calendars_ = std::move(next);
    hiddenDirectories_ = hidden.empty()
                             ? nullptr
                             : std::make_shared<const std::vector<std::string>>(std::move(hidden));
    return true;
}

std::shared_ptr<const std::vector<Calendar>> Store::calendars() const {
    snapshot();  // the first reading made them
    std::lock_guard guard(snapshotLock_);
    return calendars_;
}

std::shared_ptr<const std::vector<std::string>> Store::hiddenDirectories() const {
    snapshot();
    std::lock_guard guard(snapshotLock_);
    return hiddenDirectories_;
}

std::string Store::calendarOfPath(std::string_view path) const {
    return std::string(CalendarFolderOf(root_.native(), path));
}

bool Store::inWritableCalendar(const Series& series) const {
    if (!MayWrite(series.path)) return false;
    const Calendar* calendar = FindCalendar(*calendars(), calendarOf(series));
    return calendar ? !calendar->readOnly : MayWrite(fs::path(series.path).parent_path());
}

bool Store::writable(const Series& series) const {
    return Writable(series) && inWritableCalendar(series);
}

bool Store::setShown(const std::string& folder, bool shown) {
    auto next = std::make_shared<std::vector<Calendar>>(*calendars());
    const auto found = std::find_if(next->begin(), next->end(),
                                    [&](const Calendar& c) { return c.folder == folder; });
    if (found == next->end()) return false;
    found->shown = shown;
    // In effect at once, so that the views are painted again without waiting
    // for the registry's file to reach the disk, which a thread of its own sees to.
    std::lock_guard choices(choicesLock_);
    // The log-on window is told as of another program's change: every open
    // screen shows the calendar's appointments again, or leaves them out.
    if (publishCalendars(std::move(next)) && window_)
        PostMessageW(window_, kChangeNotification, 0, 0);
    persisting_ = std::jthread([folder, shown] {
        if (!SetCalendarShown(folder, shown))
            std::fprintf(stderr, "pellucan: the calendar choice could not be kept\n");
    });
    return true;
}

bool Store::setReadOnly(const std::string& folder, bool readOnly) {
    if (!SetCalendarReadOnly(folder, readOnly)) return false;
    rereadCalendars();
    return true;
}

bool Store::setDefault(const std::string& folder) {
    const Calendar* calendar = FindCalendar(*calendars(), folder);
    if (!calendar || !calendar->takesNew() || !SetDefaultCalendar(folder)) return false;
    rereadCalendars();
    return true;
}

fs::path Store::collectionForNew(const std::string& folder) {
    const std::shared_ptr<const std::vector<Calendar>> now = calendars();
    const Calendar* calendar = folder.empty() ? &DefaultCalendar(*now) : FindCalendar(*now, folder);
    if (!calendar || !calendar->takesNew()) return {};
    if (!calendar->exists) {
        if (!MakePersonalCollection(root_)) return {};
        rereadCalendars();
    }
    return root_ / calendar->folder;
}

void Store::setChangeListener(std::function<void()> listener) {
    std::lock_guard guard(listenerLock_);
    listener_ = std::move(listener);
}

Store::FileSeries Store::seriesOfFile(const fs::path& path, const std::string& text,
                                      FileStamp stamp) {
    std::string problem;
    const ReadingFile reading(path.string());
    std::vector<Series> every = ReadEverySeries(text, &problem);
    if (!problem.empty()) ReportFileProblem(path.string(), problem + "; it is not shown");
    std::vector<std::string_view> uids;
    for (const Series& series : every) uids.push_back(series.uid);
    const std::vector<std::uint32_t> oids = oids_.oidsFor(uids);
    FileSeries read;
    for (std::size_t i = 0; i < every.size(); ++i) {
        every[i].path = path.native();
        every[i].stamp = stamp;
        every[i].oid = oids[i];
        read.push_back(std::make_shared<const Series>(std::move(every[i])));
    }
    return read;
}

std::shared_ptr<const Series> Store::currentSeries(std::uint32_t oid, std::string* text) {
    const std::shared_ptr<const Snapshot> now = snapshot();
    const std::int64_t index = now->find(oid);
    if (index < 0) return nullptr;
    const std::string path = now->pathOf(static_cast<std::size_t>(index));
    std::optional<FileContent> content = ReadCalendarFile(path);
    std::error_code error;
    if (!content) {
        // Gone meanwhile: the index says so at once, not when the watcher sees it.
        if (!fs::exists(fs::symlink_status(path, error))) replace(path, {});
        return nullptr;
    }
    *text = std::move(content->text);
    // Whole, notes included, as the write starts from the file.
    FileSeries read = seriesOfFile(path, *text, content->stamp);
    // Another program changed the file since it was read: its version
    // goes into the index, and the write keeps its change.
    if (read.empty() || read.front()->stamp != now->stampOf(static_cast<std::size_t>(index)))
        replace(path, read);
    const auto own = std::find_if(read.begin(), read.end(),
                                  [&](const auto& series) { return series->oid == oid; });
    return own == read.end() ? nullptr : *own;
}

bool Store::rewrite(const Series& base, const std::string& before, const std::string& after) {
    if (after == before) return true;
    const std::optional<FileStamp> stamp = ReplaceFile(base.path, after);
    if (!stamp) return false;
    replace(base.path, seriesOfFile(base.path, after, *stamp));
    return true;
}

std::optional<std::uint32_t> Store::create(const Fields& fields, const Pattern* pattern,
                                           const std::string& calendar) {
    const std::unique_lock guard = lockForWriting();
    const fs::path collection = collectionForNew(calendar);
    if (collection.empty()) return std::nullopt;
    return addFile(collection,
                   [&](const std::string& uid) { return NewCalendarText(uid, fields, pattern); });
}

std::optional<std::uint32_t> Store::copy(std::uint32_t oid, std::optional<LocalSeconds> occurrence,
                                         const Edit& edit, const std::string& calendar) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    const fs::path collection = base ? collectionForNew(calendar) : fs::path();
    if (collection.empty()) return std::nullopt;
    return addFile(collection, [&](const std::string& uid) -> std::optional<std::string> {
        // A file libical cannot read cleanly is not copied line by line.
        if (base->readOnly)
            return NewCalendarText(uid, edit.fields, edit.pattern ? &*edit.pattern : nullptr);
        return CopiedText(text, *base, occurrence, uid, edit);
    });
}

std::optional<std::uint32_t> Store::addFile(
    const fs::path& collection,
    const std::function<std::optional<std::string>(const std::string&)>& textFor) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string uid = MintUid();
        const std::optional<std::string> made = textFor(uid);
        if (!made) return std::nullopt;
        const std::string& text = *made;
        const fs::path path = collection / (uid + ".ics");
        const std::optional<FileStamp> stamp = CreateFile(path, text);
        if (!stamp) continue;
        FileSeries series = seriesOfFile(path, text, *stamp);
        if (series.empty()) return std::nullopt;
        const std::uint32_t oid = series.front()->oid;
        replace(path, std::move(series));
        JoinCalendarCategories(*snapshot(), categories_);
        return oid;
    }
    return std::nullopt;
}

bool Store::save(std::uint32_t oid, const Edit& edit, std::uint32_t* conflicts) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base || !writable(*base)) return false;
    Edit write = edit;
    const std::uint32_t both = edit.since && edit.since->stamp != base->stamp
                                   ? ConflictingFields(*edit.since, *base, edit)
                                   : 0;
    if (both && edit.onConflict == OnConflict::kAsk) {
        if (conflicts) *conflicts = both;
        return false;
    }
    if (both && edit.onConflict == OnConflict::kKeepTheirs) {
        write.changed &= ~both;
        if (both & kRepetitionField) {
            write.pattern.reset();
            write.clearPattern = false;
        }
    }
    const std::optional<std::string> patched = PatchedText(text, *base, write, OwnAddresses());
    if (!patched || !rewrite(*base, text, *patched)) return false;
    if (edit.changed & kCategoriesField) JoinCalendarCategories(*snapshot(), categories_);
    return true;
}

bool Store::remove(std::uint32_t oid, const Series* since, bool* changed) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base || !inWritableCalendar(*base)) return false;
    if (since && since->stamp != base->stamp) {
        if (changed) *changed = true;
        return false;
    }
    return removeSeries(*base, text);
}

bool Store::removeSeries(const Series& base, const std::string& text) {
    if (base.sharesFile)
        return Writable(base) && rewrite(base, text, WithoutSeries(text, base.uid));
    std::error_code error;
    if (!fs::remove(base.path, error)) return false;
    replace(base.path, {});
    return true;
}

bool Store::move(std::uint32_t oid, const std::string& calendar) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    std::error_code error;
    if (!base || !inWritableCalendar(*base) || fs::is_symlink(base->path, error)) return false;
    if (calendarOf(*base) == calendar) return true;
    // Never into the loose files, which no sync uploads.
    const fs::path collection = calendar.empty() ? fs::path() : collectionForNew(calendar);
    if (collection.empty()) return false;
    if (base->sharesFile) return moveOutOfShared(*base, text, collection);
    const fs::path from = base->path, to = collection / from.filename();
    // The copy first: a crash between the two leaves the appointment twice, never lost.
    const std::optional<FileStamp> stamp = CreateFile(to, text);
    if (!stamp) return false;
    fs::permissions(to, fs::status(from, error).permissions(), error);
    if (!fs::remove(from, error)) {
        fs::remove(to, error);
        return false;
    }
    replace({{from, {}}, {to, seriesOfFile(to, text, *stamp)}});
    return true;
}

bool Store::moveOutOfShared(const Series& base, const std::string& text,
                            const fs::path& collection) {
    if (!Writable(base)) return false;
    const std::string part = SeriesPartOf(text, base.uid);
    // The copy first, as for a whole file.
    const std::optional<CreatedFile> created = CreateSeriesFile(collection, base.uid, part);
    if (!created) return false;
    std::error_code error;
    fs::permissions(created->path, fs::status(base.path, error).permissions(), error);
    const std::string rest = WithoutSeries(text, base.uid);
    const std::optional<FileStamp> stamp = ReplaceFile(base.path, rest);
    if (!stamp) {
        fs::remove(created->path, error);
        return false;
    }
    replace({{base.path, seriesOfFile(base.path, rest, *stamp)},
             {created->path, seriesOfFile(created->path, part, created->stamp)}});
    return true;
}

bool Store::removeOccurrence(std::uint32_t oid, LocalSeconds originalStart) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base || !writable(*base) || !base->recurring) return false;
    const std::optional<std::string> patched =
        WithoutOccurrence(text, *base, originalStart, OwnAddresses());
    return patched && rewrite(*base, text, *patched);
}

ImportResult Store::importFile(const fs::path& path, const ConfirmCancellation& confirm,
                               const std::vector<std::string>& ownAddresses) {
    ImportResult result;
    const std::optional<FileContent> content = ReadCalendarFile(path, &result.problem);
    if (!content) return result;
    const CalendarText calendar(content->text);
    const std::size_t events = CleanCalendarEvents(content->text, &result.problem);
    // The split works on the text: it must see exactly the events libical checked.
    if (events == 0 || events != calendar.eventCount()) return result;
    result.read = true;
    const ItipMethod method = MethodOf(calendar);
    const std::vector<SeriesText> all = calendar.seriesTexts();
    // The user is asked before anything is locked or written.
    std::vector<bool> agreed(all.size(), false);
    if (method == ItipMethod::kCancel)
        for (std::size_t i = 0; i < all.size(); ++i) {
            const ImportedSeries planned = cancellationOf(all[i]);
            agreed[i] = planned.outcome == ImportedSeries::Outcome::kCancelled && confirm &&
                        confirm(planned);
        }
    bool written = false;
    {
        const std::unique_lock guard = lockForWriting();
        for (std::size_t i = 0; i < all.size(); ++i) {
            ImportedSeries one = importSeries(all[i], method, agreed[i], ownAddresses);
            written = written || Wrote(one.outcome);
            const LocalSeconds day = DayToShow(one);
            if (day != kNoDate) result.day = std::min(result.day, day);
            result.series.push_back(std::move(one));
        }
        if (written) JoinCalendarCategories(*snapshot(), categories_);
    }
    // The store's own writes do not notify: the views learn of the import here.
    if (window_) {
        if (written) PostMessageW(window_, kChangeNotification, 0, 0);
        if (result.day != kNoDate)
            PostMessageW(window_, ::PIM_WM_SHOWDAY, static_cast<WPARAM>(DayOf(result.day)), 0);
    }
    return result;
}

ImportedSeries Store::cancellationOf(const SeriesText& series) {
    const CalendarText incoming(series.text);
    ImportedSeries planned;
    planned.method = ItipMethod::kCancel;
    planned.occurrence = OccurrenceOf(incoming);
    HeldSeries held;
    {
        // Only while it looks: the user is asked with nothing locked.
        const std::unique_lock guard = lockForWriting();
        held = heldSeries(series.uid);
    }
    if (!held.indexed) {
        planned.outcome = ImportedSeries::Outcome::kNotInCalendar;
        planned.subject = incoming.textOf(0, "SUMMARY");
        return planned;
    }
    const Series& base = held.current ? *held.current : *held.indexed;
    // Nothing to ask about where nothing may be removed.
    planned.outcome = !inWritableCalendar(base) ? ImportedSeries::Outcome::kNotWritten
                      : held.current && Outdated(incoming, held.text, base.uid, planned.occurrence)
                          ? ImportedSeries::Outcome::kAlreadyThere
                          : ImportedSeries::Outcome::kCancelled;
    planned.subject = base.master.subject;
    planned.before = planned.after = FieldsAt(base, planned.occurrence);
    return planned;
}

Store::HeldSeries Store::heldSeries(const std::string& uid) {
    if (uid.empty()) return {};
    for (std::shared_ptr<const Snapshot> now = snapshot();;) {
        const std::int64_t index = now->findUid(uid);
        if (index < 0) return {};
        HeldSeries held;
        held.indexed = now->series(static_cast<std::size_t>(index));
        held.current = currentSeries(held.indexed->oid, &held.text);
        const std::shared_ptr<const Snapshot> after = snapshot();
        // An unchanged index: the file is there, read or not. Each other
        // turn took one entry of the UID out.
        if (held.current || after == now) return held;
        now = after;
    }
}

ImportedSeries Store::importSeries(const SeriesText& series, ItipMethod method, bool agreed,
                                   const std::vector<std::string>& ownAddresses) {
    using Outcome = ImportedSeries::Outcome;
    const CalendarText incoming(series.text);
    ImportedSeries result;
    result.method = method;
    result.occurrence = OccurrenceOf(incoming);
    if (method == ItipMethod::kOrganizerOnly) {
        result.outcome = Outcome::kNotTaken;
        result.subject = incoming.textOf(0, "SUMMARY");
        return result;
    }
    const HeldSeries held = heldSeries(series.uid);
    if (!held.indexed) {
        result.subject = incoming.textOf(0, "SUMMARY");
        if (method == ItipMethod::kCancel || method == ItipMethod::kReply) {
            result.outcome = Outcome::kNotInCalendar;
            return result;
        }
        const fs::path collection = collectionForNew({});
        const std::optional<LocalSeconds> start =
            collection.empty() ? std::nullopt : addSeries(collection, series);
        result.outcome = start ? Outcome::kAdded : Outcome::kNotWritten;
        result.after.start = start.value_or(kNoDate);
        return result;
    }
    const std::string& text = held.text;
    const std::shared_ptr<const Series>& base = held.current;
    // Named also when its file cannot be read.
    result.subject = (base ? base : held.indexed)->master.subject;
    if (!base) return result;
    result.before = result.after = FieldsAt(*base, result.occurrence);
    const CalendarText stored(text);
    const std::optional<std::size_t> event = EventFor(stored, base->uid, result.occurrence);
    if (method == ItipMethod::kReply) {
        result.answers = AnswersOf(incoming, 0);
        const std::optional<std::string> replied =
            event ? WithAnswers(text, *event, result.answers) : std::nullopt;
        if (!replied)
            result.outcome = Outcome::kNotInCalendar;
        else if (*replied == text)
            result.outcome = Outcome::kKept;
        else if (writable(*base) && rewrite(*base, text, *replied))
            result.outcome = Outcome::kAnswered;
        return result;
    }
    if (method == ItipMethod::kCancel) {
        if (Outdated(incoming, text, base->uid, result.occurrence)) {
            result.outcome = Outcome::kAlreadyThere;
            return result;
        }
        // A read-only calendar or file is refused as every write refuses it.
        if (!inWritableCalendar(*base)) return result;
        if (!agreed) {
            result.outcome = Outcome::kKept;
            return result;
        }
        const bool whole = !result.occurrence || !base->recurring;
        const std::optional<std::string> without =
            whole ? std::nullopt : WithoutOccurrence(text, *base, *result.occurrence, ownAddresses);
        const bool removed = whole ? removeSeries(*base, text)
                                   : without && writable(*base) && rewrite(*base, text, *without);
        if (removed) result.outcome = Outcome::kCancelled;
        return result;
    }
    bool newer = false;
    for (std::size_t one = 0; one < incoming.eventCount(); ++one) {
        const std::optional<std::size_t> target =
            EventFor(stored, base->uid, incoming.recurrenceId(one));
        newer = newer || IsNewer(VersionOf(incoming, one),
                                 target ? VersionOf(stored, *target) : EventVersion{});
    }
    if (!newer) {
        result.outcome = Outcome::kAlreadyThere;
        return result;
    }
    const std::string updated = UpdatedText(text, base->uid, series.text, ownAddresses);
    if (!writable(*base) || !rewrite(*base, text, updated)) return result;
    const std::shared_ptr<const Snapshot> after = snapshot();
    if (const std::int64_t changed = after->find(base->oid); changed >= 0)
        result.after =
            FieldsAt(*after->series(static_cast<std::size_t>(changed)), result.occurrence);
    result.outcome = Outcome::kUpdated;
    return result;
}

std::optional<fs::path> Store::answer(std::uint32_t oid, std::optional<LocalSeconds> occurrence,
                                      const std::string& address, const std::string& partstat,
                                      const fs::path& outbox) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base || !writable(*base)) return std::nullopt;
    const std::optional<std::size_t> event = EventFor(CalendarText(text), base->uid, occurrence);
    const Answer mine{address, partstat, {}};
    const std::optional<std::string> answered =
        event ? WithAnswers(text, *event, {mine}) : std::nullopt;
    if (!answered || !rewrite(*base, text, *answered)) return std::nullopt;
    // One reply per appointment or occurrence: a later answer replaces one
    // not yet sent.
    std::error_code error;
    fs::create_directories(outbox, error);
    std::string name = IsSafeFileName(base->uid) ? base->uid : std::to_string(oid);
    if (occurrence) {
        const CivilTime at = ToCivil(*occurrence);
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "-%04d%02d%02dT%02d%02d", at.year, at.month, at.day,
                      at.hour, at.minute);
        name += suffix;
    }
    const fs::path reply = outbox / (name + ".reply.ics");
    if (!ReplaceFile(reply, ReplyText(*answered, *event, mine, UtcStampNow()))) return std::nullopt;
    return reply;
}

std::optional<LocalSeconds> Store::addSeries(const fs::path& collection, const SeriesText& series) {
    std::string uid = series.uid;
    std::string text = series.text;
    if (uid.empty() || snapshot()->findUid(uid) >= 0) {
        uid = MintUid();
        text = WithUid(text, uid);
    }
    const std::optional<CreatedFile> created = CreateSeriesFile(collection, uid, text);
    if (!created) return std::nullopt;
    FileSeries added = seriesOfFile(created->path, text, created->stamp);
    const LocalSeconds start = added.empty() ? kNoDate : added.front()->master.start;
    replace(created->path, std::move(added));
    return start;
}

std::optional<std::string> Store::fileText(std::uint32_t oid) const {
    const std::shared_ptr<const Snapshot> now = snapshot();
    const std::int64_t index = now->find(oid);
    if (index < 0) return std::nullopt;
    std::optional<FileContent> content =
        ReadCalendarFile(now->pathOf(static_cast<std::size_t>(index)));
    if (!content) return std::nullopt;
    const std::shared_ptr<const Series> series = now->series(static_cast<std::size_t>(index));
    if (series->sharesFile) return SeriesPartOf(content->text, series->uid);
    return std::move(content->text);
}

std::shared_ptr<const Series> Store::readSeries(std::uint32_t oid) const {
    const std::shared_ptr<const Snapshot> now = snapshot();
    const std::int64_t index = now->find(oid);
    if (index < 0) return nullptr;
    std::shared_ptr<const Series> indexed = now->series(static_cast<std::size_t>(index));
    if (!indexed->notesInFile) return indexed;
    std::optional<FileContent> content = ReadCalendarFile(indexed->path);
    if (!content) return indexed;
    const ReadingFile reading(indexed->path);
    std::optional<Series> read = ReadSeries(content->text, nullptr, indexed->uid);
    if (!read) return indexed;
    read->path = indexed->path;
    read->stamp = content->stamp;
    read->oid = oid;
    return std::make_shared<const Series>(std::move(*read));
}

std::u16string Store::notesOf(const Series& series) const {
    if (!series.notesInFile) return series.master.body;
    // Only the one property is read, not the whole file parsed: the day's
    // list asks for every item's notes.
    const std::optional<FileContent> content = ReadCalendarFile(series.path);
    if (!content) return {};
    const CalendarText text(content->text);
    const std::optional<std::size_t> event = text.master(series.uid);
    return event ? text.textOf(*event, "DESCRIPTION") : std::u16string();
}

std::vector<Store::FileChange> Store::changesOf(const Snapshot& now,
                                                const std::vector<fs::path>& reported) {
    std::vector<FileChange> changes;
    std::unordered_set<std::string> seen;  // a file of several series is named once each
    for (const fs::path& file : WithCollectionFiles(reported, now)) {
        if (!seen.insert(file.native()).second) continue;
        const std::int64_t index = now.findPath(file.native());
        const std::optional<FileStamp> known =
            index < 0 ? std::nullopt : std::optional(now.stampOf(static_cast<std::size_t>(index)));
        std::optional<FileContent> content = ReadReported(file);
        // The store's own writes are already in the index.
        if (!content ? !known : (known && *known == content->stamp)) continue;
        FileSeries series =
            content ? seriesOfFile(file, content->text, content->stamp) : FileSeries();
        if (series.empty() && !known) continue;
        changes.push_back({file, std::move(series)});
    }
    return changes;
}

bool Store::refresh(const std::vector<fs::path>& reported) {
    const std::unique_lock guard = lockForWriting();
    // A collection come or gone, a name or colour changed, or a loose file
    // (which makes the calendar Other, or ends it) changes the calendars.
    std::vector<fs::path> files;
    bool calendarsMayChange = false;
    for (const fs::path& path : reported) {
        if (IsCollectionMetadata(path)) {
            calendarsMayChange = true;
            continue;
        }
        if (!IsCalendarFile(path) || path.parent_path() == root_) calendarsMayChange = true;
        files.push_back(path);
    }
    const bool calendarsChanged = calendarsMayChange && rereadCalendars();
    std::vector<FileChange> changes = changesOf(*snapshot(), files);
    // The calendars are no change of the index: its listener is not told.
    if (changes.empty()) return calendarsChanged;
    replace(std::move(changes));
    JoinCalendarCategories(*snapshot(), categories_);
    return true;
}

}  // namespace device::pim

std::u16string CalendarFolderProblem() {
    namespace fs = std::filesystem;
    const fs::path folder = device::CalendarFolder();
    const std::u16string name = device::FromUtf8(folder.string());
    std::error_code error;
    if (fs::is_directory(folder, error)) return {};
    if (fs::exists(folder, error)) return name + u" is a file, not a folder.";
    if (!fs::create_directories(folder, error) || !fs::is_directory(folder, error))
        return name + u" cannot be made: " + device::FromUtf8(error.message()) + u".";
    if (device::CalendarFolderNamed())
        std::fprintf(stderr, "pellucan: made the calendar folder %s\n", folder.c_str());
    return {};
}
