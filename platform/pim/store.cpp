#include "platform/pim/store.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_map>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/categories.h"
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
    ParsedFile parsed{ParseCalendar(content->text, &problem), content->stamp};
    if (!parsed.root) ReportFileProblem(path.string(), problem + "; it is not shown");
    return parsed;
}

// A calendar file as listed: the index of its collection, and its name.
struct ListedFile {
    std::size_t collection;
    std::string name;
};

// Reads and parses the files that the cache does not hold as they are, on
// several threads (which also make the files' paths), in batches whose
// zone lookups take the libical lock once; the series in the files' order.
std::vector<std::shared_ptr<Series>> ReadAll(const std::vector<fs::path>& collections,
                                             const std::vector<ListedFile>& files,
                                             SeriesCache& cache) {
    std::vector<std::shared_ptr<Series>> read(files.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        for (std::size_t first = next.fetch_add(kFilesPerBatch); first < files.size();
             first = next.fetch_add(kFilesPerBatch)) {
            const std::size_t end = std::min(files.size(), first + kFilesPerBatch);
            std::vector<ParsedFile> parsed(end - first);
            std::vector<fs::path> paths(end - first);
            bool anyParsed = false;
            for (std::size_t i = first; i < end; ++i) {
                fs::path& path = paths[i - first];
                path = collections[files[i].collection] / files[i].name;
                if (std::optional<Series> kept = cache.take(path)) {
                    read[i] = std::make_shared<Series>(std::move(*kept));
                    continue;
                }
                parsed[i - first] = ParseFile(path);
                anyParsed = true;
            }
            if (!anyParsed) continue;
            auto libical = LockLibical();
            for (std::size_t i = first; i < end; ++i) {
                if (!parsed[i - first].root) continue;
                const ReadingFile reading(paths[i - first].string());
                std::optional<Series> series = SeriesOf(parsed[i - first].root);
                if (!series) continue;
                read[i] = std::make_shared<Series>(std::move(*series));
                read[i]->path = std::move(paths[i - first]).native();
                read[i]->stamp = parsed[i - first].stamp;
            }
        }
    };
    const std::size_t threads = std::clamp<std::size_t>(
        std::min<std::size_t>(UsableCores(), files.size() / kFilesPerThread), 1,
        kMaxReadingThreads);
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < threads; ++i) helpers.emplace_back(work);
        work();
    }
    return read;
}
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
        for (const auto& series : snapshot.series())
            if (fs::path(series->path).parent_path() == path) files.push_back(series->path);
    }
    return files;
}

// A file libical could not read cleanly is never rewritten; nor is a link,
// whose replacement would either write outside the calendar or break it.
bool Writable(const Series& series) {
    std::error_code error;
    return !series.readOnly && !fs::is_symlink(series.path, error) && !error;
}

bool HasUid(const Snapshot& snapshot, const std::string& uid) {
    return std::any_of(snapshot.series().begin(), snapshot.series().end(),
                       [&](const auto& series) { return series->uid == uid; });
}

std::string WithUid(const std::string& text, const std::string& uid) {
    CalendarText calendar(text);
    for (std::size_t event = 0; event < calendar.eventCount(); ++event)
        calendar.setProperty(event, "UID", TextProperty("UID", FromUtf8(uid)));
    return calendar.text();
}

}  // namespace

Store::Store(fs::path root) : root_(std::move(root)), oids_(DeviceFolder() / "oids.db") {}

Store::~Store() { close(); }

std::shared_ptr<Store> Store::Open(HWND window) {
    std::error_code error;
    fs::create_directories(CalendarFolder(), error);
    if (!fs::is_directory(CalendarFolder(), error)) return nullptr;
    std::shared_ptr<Store> store(new Store(CalendarFolder()));
    store->window_ = window;
    // Watching starts first, so that no change made while the files are
    // read is missed; its refreshes wait for the reading.
    // A collection made after this is the watcher's to report.
    std::vector<fs::path> collections = Collections(store->root_);
    store->watcher_ = std::make_unique<Watcher>(
        collections, [raw = store.get()](const std::vector<fs::path>& files) {
            if (raw->refresh(files) && raw->window_)
                PostMessageW(raw->window_, kChangeNotification, 0, 0);
        });
    store->loader_ = std::jthread(
        [raw = store.get(), collections = std::move(collections)] { raw->load(collections); });
    return store;
}

void Store::close() {
    if (loader_.joinable()) loader_.join();
    watcher_.reset();
    // Started by the loader, so known once the loader is done.
    if (cacheWriter_.joinable()) cacheWriter_.join();
}

void Store::load(const std::vector<fs::path>& collections) {
    // The cache is read while the files are listed.
    const fs::path cacheFile = DeviceFolder() / kSeriesCacheName;
    std::unique_ptr<SeriesCache> cache;
    std::jthread cacheReader([&] { cache = std::make_unique<SeriesCache>(cacheFile, root_); });
    std::vector<ListedFile> files;
    for (std::size_t collection = 0; collection < collections.size(); ++collection)
        for (std::string& name : CalendarFileNames(collections[collection]))
            files.push_back({collection, std::move(name)});
    cacheReader.join();
    std::vector<std::shared_ptr<Series>> read = ReadAll(collections, files, *cache);
    std::erase(read, nullptr);
    // The cache needs writing when it kept a file no more, or missed one.
    const bool cacheCurrent =
        cache->allTaken() &&
        cache->taken() == static_cast<std::size_t>(std::count_if(
                              read.begin(), read.end(),
                              [](const auto& series) { return SeriesCache::Keeps(*series); }));
    // What was read is no longer needed: gone before the index is built.
    cache.reset();
    std::vector<ListedFile>().swap(files);
    std::vector<std::uint32_t> oids;
    {
        std::vector<std::string> uids;
        uids.reserve(read.size());
        for (const auto& series : read) uids.push_back(series->uid);
        oids = oids_.oidsFor(uids);
    }
    Snapshot::SeriesList list;
    list.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        read[i]->oid = oids[i];
        list.push_back(std::move(read[i]));
    }
    auto snapshot = std::make_shared<const Snapshot>(std::move(list));
    JoinCalendarCategories(*snapshot, categories_);
    if (!cacheCurrent)
        cacheWriter_ = std::jthread([cacheFile, root = root_, snapshot] {
            SeriesCache::Write(cacheFile, root, snapshot->series());
        });
    {
        std::lock_guard guard(snapshotLock_);
        current_ = std::move(snapshot);
    }
    loaded_.notify_all();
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

void Store::replace(const fs::path& path, std::shared_ptr<const Series> series) {
    replace({{path, std::move(series)}});
}

void Store::replace(std::vector<FileChange> changes) {
    const std::shared_ptr<const Snapshot> before = snapshot();
    Snapshot::SeriesList list = before->series();
    std::unordered_map<std::string, std::size_t> byPath;
    for (std::size_t i = 0; i < list.size(); ++i) byPath.emplace(list[i]->path, i);
    for (FileChange& change : changes) {
        const auto found = byPath.find(change.path.string());
        if (found != byPath.end()) {
            list[found->second] = std::move(change.series);  // null: the file is gone
        } else if (change.series) {
            byPath.emplace(change.path.string(), list.size());
            list.push_back(std::move(change.series));
        }
    }
    std::erase(list, nullptr);
    // One new snapshot for the whole batch.
    auto next = std::make_shared<const Snapshot>(std::move(list));
    {
        std::lock_guard guard(snapshotLock_);
        current_ = std::move(next);
    }
    std::function<void()> listener;
    {
        std::lock_guard guard(listenerLock_);
        listener = listener_;
    }
    if (listener) listener();
}

void Store::setChangeListener(std::function<void()> listener) {
    std::lock_guard guard(listenerLock_);
    listener_ = std::move(listener);
}

std::shared_ptr<const Series> Store::seriesOfFile(const fs::path& path, const std::string& text,
                                                  FileStamp stamp) {
    std::string problem;
    const ReadingFile reading(path.string());
    std::optional<Series> series = ReadSeries(text, &problem);
    if (!problem.empty()) ReportFileProblem(path.string(), problem + "; it is not shown");
    if (!series) return nullptr;
    series->path = path.native();
    series->stamp = stamp;
    series->oid = oids_.oidFor(series->uid);
    return std::make_shared<const Series>(std::move(*series));
}

std::shared_ptr<const Series> Store::currentSeries(std::uint32_t oid, std::string* text) {
    const std::shared_ptr<const Snapshot> now = snapshot();
    const std::int64_t index = now->find(oid);
    if (index < 0) return nullptr;
    std::shared_ptr<const Series> series = now->series()[static_cast<std::size_t>(index)];
    std::optional<FileContent> content = ReadCalendarFile(series->path);
    if (!content) return nullptr;
    *text = std::move(content->text);
    if (content->stamp == series->stamp) return series;
    // Another program changed the file since it was read: start from its
    // version, so its change survives this write.
    std::shared_ptr<const Series> fresh = seriesOfFile(series->path, *text, content->stamp);
    replace(series->path, fresh);
    return fresh && fresh->oid == oid ? fresh : nullptr;
}

bool Store::rewrite(const Series& base, const std::string& before, const std::string& after) {
    if (after == before) return true;
    const std::optional<FileStamp> stamp = ReplaceFile(base.path, after);
    if (!stamp) return false;
    replace(base.path, seriesOfFile(base.path, after, *stamp));
    return true;
}

std::optional<std::uint32_t> Store::create(const Fields& fields, const Pattern* pattern) {
    const std::unique_lock guard = lockForWriting();
    const fs::path collection = NewItemCollection(root_);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string uid = MintUid();
        const std::string text = NewCalendarText(uid, fields, pattern);
        const fs::path path = collection / (uid + ".ics");
        const std::optional<FileStamp> stamp = CreateFile(path, text);
        if (!stamp) continue;
        std::shared_ptr<const Series> series = seriesOfFile(path, text, *stamp);
        if (!series) return std::nullopt;
        const std::uint32_t oid = series->oid;
        replace(path, std::move(series));
        JoinCalendarCategories(*snapshot(), categories_);
        return oid;
    }
    return std::nullopt;
}

bool Store::save(std::uint32_t oid, const Edit& edit) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base || !Writable(*base)) return false;
    const std::optional<std::string> patched = PatchedText(text, *base, edit);
    if (!patched || !rewrite(*base, text, *patched)) return false;
    if (edit.changed & kCategoriesField) JoinCalendarCategories(*snapshot(), categories_);
    return true;
}

bool Store::remove(std::uint32_t oid) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base) return false;
    std::error_code error;
    if (!fs::remove(base->path, error)) return false;
    replace(base->path, nullptr);
    return true;
}

bool Store::removeOccurrence(std::uint32_t oid, LocalSeconds originalStart) {
    const std::unique_lock guard = lockForWriting();
    std::string text;
    const std::shared_ptr<const Series> base = currentSeries(oid, &text);
    if (!base || !Writable(*base) || !base->recurring) return false;
    const std::optional<std::string> patched = WithoutOccurrence(text, *base, originalStart);
    return patched && rewrite(*base, text, *patched);
}

bool Store::importFile(const fs::path& path) {
    const std::optional<FileContent> content = ReadCalendarFile(path);
    if (!content) return false;
    const CalendarText calendar(content->text);
    const std::size_t events = CleanCalendarEvents(content->text);
    // The split works on the text: it must see exactly the events libical checked.
    if (events == 0 || events != calendar.eventCount()) return false;
    const std::unique_lock guard = lockForWriting();
    const fs::path collection = NewItemCollection(root_);
    bool imported = false;
    LocalSeconds firstStart = kNoDate;
    for (const SeriesText& series : calendar.seriesTexts()) {
        if (const std::optional<LocalSeconds> start = addSeries(collection, series)) {
            imported = true;
            firstStart = std::min(firstStart, *start);
        }
    }
    if (!imported) return false;
    JoinCalendarCategories(*snapshot(), categories_);
    // The store's own writes do not notify: the views learn of the import here.
    if (window_) {
        PostMessageW(window_, kChangeNotification, 0, 0);
        if (firstStart != kNoDate)
            PostMessageW(window_, ::PIM_WM_SHOWDAY, static_cast<WPARAM>(DayOf(firstStart)), 0);
    }
    return true;
}

std::optional<LocalSeconds> Store::addSeries(const fs::path& collection, const SeriesText& series) {
    std::string uid = series.uid;
    std::string text = series.text;
    if (uid.empty() || HasUid(*snapshot(), uid)) {
        uid = MintUid();
        text = WithUid(text, uid);
    }
    std::string name = IsSafeFileName(uid) ? uid : MintUid();
    for (int attempt = 0; attempt < 4; ++attempt, name = MintUid()) {
        const fs::path file = collection / (name + ".ics");
        const std::optional<FileStamp> stamp = CreateFile(file, text);
        if (!stamp) continue;
        std::shared_ptr<const Series> added = seriesOfFile(file, text, *stamp);
        const LocalSeconds start = added ? added->master.start : kNoDate;
        replace(file, std::move(added));
        return start;
    }
    return std::nullopt;
}

std::optional<std::string> Store::fileText(std::uint32_t oid) const {
    const std::shared_ptr<const Snapshot> now = snapshot();
    const std::int64_t index = now->find(oid);
    if (index < 0) return std::nullopt;
    std::optional<FileContent> content =
        ReadCalendarFile(now->series()[static_cast<std::size_t>(index)]->path);
    if (!content) return std::nullopt;
    return std::move(content->text);
}

bool Store::refresh(const std::vector<fs::path>& reported) {
    const std::unique_lock guard = lockForWriting();
    const std::shared_ptr<const Snapshot> now = snapshot();
    std::unordered_map<std::string, std::shared_ptr<const Series>> known;
    for (const auto& series : now->series()) known.emplace(series->path, series);
    std::vector<FileChange> changes;
    for (const fs::path& file : WithCollectionFiles(reported, *now)) {
        const auto found = known.find(file.string());
        const std::shared_ptr<const Series> before = found != known.end() ? found->second : nullptr;
        std::optional<FileContent> content = ReadReported(file);
        // The store's own writes are already in the index.
        if (!content ? !before : (before && before->stamp == content->stamp)) continue;
        std::shared_ptr<const Series> series =
            content ? seriesOfFile(file, content->text, content->stamp) : nullptr;
        if (!series && !before) continue;
        changes.push_back({file, std::move(series)});
    }
    if (changes.empty()) return false;
    replace(std::move(changes));
    JoinCalendarCategories(*snapshot(), categories_);
    return true;
}

}  // namespace device::pim
