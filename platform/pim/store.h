// The appointment store of one log-on: the calendar directory, its index,
// the OIDs, the writes, and the watch on other programs' changes. The COM
// objects (application.cpp, folder.cpp, collection.cpp, appointment.cpp,
// recurrence_pattern.cpp) are thin layers over this.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/types.h"
#include "platform/pim/calendar_list.h"
#include "platform/pim/calendar_text.h"
#include "platform/pim/index.h"
#include "platform/pim/invitation.h"
#include "platform/pim/oid_store.h"
#include "platform/pim/patch.h"
#include "platform/pim/series_cache.h"

namespace device::pim {

class Watcher;

// What one series of an imported file did to the calendar.
struct ImportedSeries {
    enum class Outcome {
        kAdded,          // a new appointment, its UID kept
        kAlreadyThere,   // the same or an older version (or cancellation): nothing written
        kUpdated,        // the organiser's newer version replaced theirs
        kCancelled,      // the organiser's cancellation, removed
        kKept,           // a cancellation the user declined, or a reply that changed nothing
        kNotInCalendar,  // a cancellation or reply for what the calendar lacks
        kAnswered,       // an attendee's reply, written
        kNotWritten,     // the calendar's file could not be written
        kNotTaken,       // a message for the organiser's program: nothing written
    };
    Outcome outcome = Outcome::kNotWritten;
    ItipMethod method = ItipMethod::kPublish;
    std::u16string subject;                  // as the calendar had it (else as the file has it)
    std::optional<LocalSeconds> occurrence;  // the one occurrence it concerns
    Fields before, after;                    // the appointment or occurrence, before and after
    std::vector<Answer> answers;             // a reply's
};
struct ImportResult {
    bool read = false;  // a calendar libical reads cleanly, with at least one event
    std::string problem = "it holds no calendar";  // why not, when it is not
    std::vector<ImportedSeries> series;
    LocalSeconds day = kNoDate;  // the first appointment concerned, to show
};
// Asked before a cancellation removes anything; the store holds no lock then.
using ConfirmCancellation = std::function<bool(const ImportedSeries&)>;

class Store {
public:
    // Reads the calendar (creating its directory when missing) on a thread
    // of its own and then watches it; `window` receives WM_DBNOTIFICATION
    // for other programs' changes. Returns at once: the caller's thread
    // never waits for the files; whoever first asks for the snapshot does.
    // Null when the calendar is not a directory and cannot be made one.
    static std::shared_ptr<Store> Open(HWND window);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Ends the reading and the change notifications.
    void close();
    std::shared_ptr<const Snapshot> snapshot() const;
    // Called after every change of the index (the program's writes and
    // other programs' changes), on the thread that made it.
    void setChangeListener(std::function<void()> listener);

    // The calendars (calendar_list.h) as the folder and the registry have
    // them now; followed like the files.
    std::shared_ptr<const std::vector<Calendar>> calendars() const;
    // The calendar of a file or series (its folder name, empty for the loose files).
    std::string calendarOfPath(std::string_view path) const;
    std::string calendarOf(const Series& series) const { return calendarOfPath(series.path); }
    // The directories of the hidden calendars, whose appointments the
    // folder's collections leave out; null when every calendar is shown.
    std::shared_ptr<const std::vector<std::string>> hiddenDirectories() const;
    // The user's choices, kept in the registry; false when it cannot be
    // written (or, for setShown, which takes effect at once and is written
    // by a thread of its own, when there is no such calendar).
    bool setShown(const std::string& folder, bool shown);
    bool setReadOnly(const std::string& folder, bool readOnly);
    bool setDefault(const std::string& folder);
    // Whether the store writes this series: neither its calendar nor its
    // file is read-only, and libical read it cleanly.
    bool writable(const Series& series) const;
    // Neither the series' calendar nor its file is read-only.
    bool inWritableCalendar(const Series& series) const;

    // Writes. Each rereads a file that another program changed since it was
    // read, so that change is kept; nothing is written into a read-only
    // calendar or file, nor a file that libical cannot read cleanly. They
    // answer false when nothing could be written.
    // `calendar`: the folder name of the calendar to create in; empty for the default.
    std::optional<std::uint32_t> create(const Fields& fields, const Pattern* pattern,
                                        const std::string& calendar = {});
    // A save whose edit names what it began from (`since`) and finds the
    // file changed meanwhile keeps the other program's changes of other
    // fields; where both changed a field it does as `onConflict` says
    // (asking: nothing is written and `conflicts` names those fields).
    bool save(std::uint32_t oid, const Edit& edit, std::uint32_t* conflicts = nullptr);
    // Writes a new appointment (a new UID, in `calendar`) that copies the
    // series' file line by line (patch.h, CopiedText): the one-off, or its
    // occurrence of that original start, with the edit's fields.
    std::optional<std::uint32_t> copy(std::uint32_t oid, std::optional<LocalSeconds> occurrence,
                                      const Edit& edit, const std::string& calendar = {});
    // With `since`, the file is removed only while it is as it was then;
    // when another program changed it meanwhile nothing is removed and
    // `changed` is set.
    bool remove(std::uint32_t oid, const Series* since = nullptr, bool* changed = nullptr);
    bool removeOccurrence(std::uint32_t oid, LocalSeconds originalStart);
    // Moves the file of a series, unchanged, into another calendar's
    // collection (under the same name): its UID, OID and content stay.
    bool move(std::uint32_t oid, const std::string& calendar);
    // Imports each series of a calendar file (an event with its changed
    // occurrences, by UID) as a scheduling message: a UID new to the
    // calendar becomes a new file of the default calendar, its text and UID
    // as the file has them; a newer version of an appointment the calendar
    // holds (in any collection) updates its own file; METHOD:CANCEL removes
    // the appointment or occurrence once `confirm` agrees; METHOD:REPLY sets
    // the attendees' answers. `ownAddresses` are the user's, whose answer an
    // update keeps. Tells the log-on window once when something was written,
    // and asks it to show the day. Nothing is written when the file is not a
    // calendar libical reads cleanly with at least one event.
    ImportResult importFile(const std::filesystem::path& path, const ConfirmCancellation& confirm,
                            const std::vector<std::string>& ownAddresses);
    // The user's answer to an invitation (ACCEPTED, TENTATIVE, DECLINED):
    // their PARTSTAT in the appointment (in the changed occurrence when
    // there is one), and a METHOD:REPLY for the organiser as a new file in
    // `outbox`; its path, or nothing when either could not be written.
    std::optional<std::filesystem::path> answer(std::uint32_t oid,
                                                std::optional<LocalSeconds> occurrence,
                                                const std::string& address,
                                                const std::string& partstat,
                                                const std::filesystem::path& outbox);
    // The file of a series as it is on disk (of a file that holds other
    // series too, this one's part: SeriesPartOf).
    std::optional<std::string> fileText(std::uint32_t oid) const;
    // The series with its notes: the index's, or for a packed appointment
    // (whose notes stay in its file) as its file holds it now.
    std::shared_ptr<const Series> readSeries(std::uint32_t oid) const;
    // The notes of a series of the index (from its file when they are there only).
    std::u16string notesOf(const Series& series) const;

    // Rereads these files (a directory: the files of it that the index
    // holds); true when the index changed.
    bool refresh(const std::vector<std::filesystem::path>& files);

private:
    explicit Store(std::filesystem::path root);
    std::unique_lock<std::mutex> lockForWriting();
    // Reads the calendar: from the series cache when it can be trusted,
    // and then checks the files; from its files when not.
    void load(std::stop_token stop);
    // Starts the watch on the calendar's collections; returns them.
    std::vector<std::filesystem::path> watch();
    void readCalendar(const std::vector<std::filesystem::path>& collections);
    void startFromCache(KeptIndex kept, std::stop_token stop);
    void publishFirst(std::shared_ptr<const Snapshot> first);
    // Writes the series cache of this snapshot (on the loader, then in close()).
    void keepCache(std::shared_ptr<const Snapshot> kept);
    CacheOwner cacheOwner() const;
    // The series of an OID as its file holds it (notes included), with that
    // file's text; the index takes it over when the file changed on disk.
    std::shared_ptr<const Series> currentSeries(std::uint32_t oid, std::string* text);
    // The series a file holds, in the order of its text.
    using FileSeries = std::vector<std::shared_ptr<const Series>>;
    // Puts a file's new series in place (none: the file is gone), in a new
    // snapshot; a batch of them in one new snapshot.
    struct FileChange {
        std::filesystem::path path;
        FileSeries series;
    };
    void replace(const std::filesystem::path& path, FileSeries series);
    void replace(std::vector<FileChange> changes);
    static std::shared_ptr<const Snapshot> afterChanges(const Snapshot& before,
                                                        std::vector<FileChange> changes);
    // What changed of these files (a directory: the files of it that the
    // index holds) against `now`.
    std::vector<FileChange> changesOf(const Snapshot& now,
                                      const std::vector<std::filesystem::path>& reported);
    FileSeries seriesOfFile(const std::filesystem::path& path, const std::string& text,
                            FileStamp stamp);
    // Writes one series of an imported file as a new file; its start, or
    // nothing when no file could be written.
    std::optional<LocalSeconds> addSeries(const std::filesystem::path& collection,
                                          const SeriesText& series);
    // What one series of a scheduling message does, written (under the
    // write lock); `agreed`: the user agreed to a cancellation.
    ImportedSeries importSeries(const SeriesText& series, ItipMethod method, bool agreed,
                                const std::vector<std::string>& ownAddresses);
    // What a cancellation would remove, for the question; written nothing.
    ImportedSeries cancellationOf(const SeriesText& series);
    // What the calendar holds of a UID as its folder is now: an entry whose
    // file another program removed (or gave another UID) since the watcher
    // last reported is put right at once and the UID looked up again.
    // Under the write lock.
    struct HeldSeries {
        std::shared_ptr<const Series> indexed;  // null: the calendar lacks the UID
        std::shared_ptr<const Series> current;  // as its file is now (currentSeries); null: unread
        std::string text;                       // that file's
    };
    HeldSeries heldSeries(const std::string& uid);
    // Removes the series' file (`text`), or from a file that holds other
    // series too, its events only.
    bool removeSeries(const Series& base, const std::string& text);
    // Moves the series alone out of a file that holds others too, into a
    // new file of `collection`.
    bool moveOutOfShared(const Series& base, const std::string& text,
                         const std::filesystem::path& collection);
    // Writes a new file into the collection, named by a new UID, with the
    // text `textFor` makes for that UID; its OID.
    std::optional<std::uint32_t> addFile(
        const std::filesystem::path& collection,
        const std::function<std::optional<std::string>(const std::string&)>& textFor);
    bool rewrite(const Series& base, const std::string& before, const std::string& after);
    // Reads the calendars again; true when they changed.
    bool rereadCalendars();
    bool publishCalendars(std::shared_ptr<const std::vector<Calendar>> next);
    void notifyListener();
    // The collection of a calendar that takes new appointments (the
    // default for an empty name), made when it is the Personal one not
    // made yet; empty when there is none.
    std::filesystem::path collectionForNew(const std::string& calendar);

    const std::filesystem::path root_;
    const std::filesystem::path oidFile_;
    OidStore oids_;
    HWND window_ = nullptr;

    // Serialises the writers (the user-interface thread, the watcher) and
    // the OID store; readers never take it. Writers take it through
    // lockForWriting, once the first reading is done.
    std::mutex writeLock_;
    std::set<std::u16string> categories_;     // already in the categories database
    mutable std::mutex snapshotLock_;         // guards current_ only
    mutable std::condition_variable loaded_;  // current_ was set for the first time
    std::shared_ptr<const Snapshot> current_;
    std::shared_ptr<const std::vector<Calendar>> calendars_;             // guarded by snapshotLock_
    std::shared_ptr<const std::vector<std::string>> hiddenDirectories_;  // likewise
    // What the cache file holds: the loader's, then close()'s once it is joined.
    std::shared_ptr<const Snapshot> cached_;
    std::unique_ptr<Watcher> watcher_;
    // Reads the calendar, checks it against the cache and keeps the cache.
    std::jthread loader_;
    // Writes a shown or hidden choice into the registry; guarded by choicesLock_.
    std::mutex choicesLock_;
    std::jthread persisting_;
    std::mutex listenerLock_;  // guards listener_ only
    std::function<void()> listener_;
};

}  // namespace device::pim
