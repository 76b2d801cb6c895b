// IFolder: the calendar folder (the source of every collection) and the
// infrared folder, which beams appointments by writing each as one
// iCalendar file into the outbox.
#include <vector>

#include "platform/base/paths.h"
#include "platform/pim/calendar_file.h"
#include "platform/pim/com_objects.h"
#include "platform/pim/vdir.h"

namespace device::pim {
namespace {

// AddItemToInfraredFolder queues finished texts in outgoing_, and SendToInfrared writes the queue
// out and empties it.
class Folder final : public ComObject<IFolder> {
public:
    Folder(std::shared_ptr<Store> store, int folder) : store_(std::move(store)), folder_(folder) {}

    HRESULT get_Items(IPOutlookItemCollection** items) override {
        if (!items) return E_POINTER;
        *items = NewCollection(store_, store_->snapshot(), store_->hiddenDirectories(),
                               std::nullopt, false, false);
        return S_OK;
    }
    HRESULT AddItemToInfraredFolder(int itemType, IDispatch* item) override {
        if (folder_ != olFolderInfrared || itemType != olAppointmentItem) return E_INVALIDARG;
        const std::optional<AppointmentState> state = StateOfItem(item);
        if (!state) return E_INVALIDARG;
        std::optional<std::string> text;
        // A saved series travels as its whole file; anything else as itself.
        if (state->oid && !state->occurrence && state->changed == 0)
            text = store_->fileText(state->oid);
        // The item's own UID is kept only when its file text is sent, so that file name and
        // content agree. A text built here gets a new UID, so one occurrence of a saved series
        // does not arrive under the UID of the whole series.
        const std::string uid = state->uid.empty() || !text ? MintUid() : state->uid;
        if (!text) {
            // A single occurrence is sent without the pattern, as one event that does not repeat.
            const bool recurs = state->recurring && state->pattern && !state->occurrence;
            text = NewCalendarText(uid, state->fields, recurs ? &*state->pattern : nullptr);
        }
        // The text is complete by now, so the lock is held only for the queue and not while the
        // store is read.
        std::lock_guard guard(lock_);
        outgoing_.push_back({uid, std::move(*text)});
        return S_OK;
    }
    HRESULT SendToInfrared() override {
        std::lock_guard guard(lock_);
        if (folder_ != olFolderInfrared) return E_FAIL;
        std::error_code error;
        std::filesystem::create_directories(OutboxFolder(), error);
        bool written = true;
        for (const auto& [uid, text] : outgoing_) {
            const std::filesystem::path path = OutboxFolder() / (uid + ".ics");
            // `written` stands last so that the remaining files are still attempted after one has
            // failed. A file that cannot be created is replaced instead.
            written = (CreateFile(path, text) || ReplaceFile(path, text)) && written;
        }
        // The queue is emptied even when a write failed, so sending again needs the items added
        // again.
        outgoing_.clear();
        return written ? S_OK : E_FAIL;
    }

private:
    const std::shared_ptr<Store> store_;
    const int folder_;
    std::mutex lock_;
    std::vector<std::pair<std::string, std::string>> outgoing_;
};

}  // namespace

IFolder* NewFolder(std::shared_ptr<Store> store, int folder) {
    return MakeCom<Folder>(std::move(store), folder);
}

}  // namespace device::pim
