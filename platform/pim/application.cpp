// IPOutlookApp: the log-on that opens the store, the folders, new items,
// items by OID, and the date conversions the program asks of it.
#include <ctime>
#include <utility>

#include "platform/base/paths.h"
#include "platform/locale/locale.h"
#include "platform/pim/com_objects.h"
#include "platform/pim/import_queue.h"
#include "platform/pim/search_index.h"
#include "platform/window/window_device.h"

namespace device::pim {
namespace {

std::mutex companionFactoryLock;  // guards companionFactory
// May be empty: a log-on then goes without a companion.
LogonCompanionFactory companionFactory;

// The factory runs while companionFactoryLock is held, so it must not call
// SetLogonCompanionFactory itself: the mutex is not recursive and the thread would wait for
// itself.
std::unique_ptr<LogonCompanion> MakeLogonCompanion(const std::shared_ptr<Store>& store) {
    std::lock_guard guard(companionFactoryLock);
    return companionFactory ? companionFactory(store) : nullptr;
}

// A new item starts at the next full hour and lasts an hour.
Fields NewItemFields() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Fields fields;
    // The minutes and seconds are dropped before the hour is added: 14:25 gives 15:00, and so does
    // exactly 14:00. From 23:00 on, the added 3600 seconds carry the start into the next day.
    fields.start =
        FromCivil({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, 0, 0}) +
        3600;
    fields.end = fields.start + 3600;
    fields.subject.clear();
    return fields;
}

class Application final : public ComObject<IPOutlookApp> {
public:
    // Opens the store once. A later log-on finds store_ set and returns S_OK without starting
    // anything more, whatever its window; after a failed open store_ is still null, so the next
    // call tries again.
    HRESULT Logon(HWND window) override {
        std::lock_guard guard(lock_);
        if (!store_) {
            store_ = Store::Open(window);
            // A log-on with a window is the program's: its reminders ring,
            // files dropped on the presenter are imported on its thread, and
            // the search index fills from the start.
            if (store_ && window) {
                companion_ = MakeLogonCompanion(store_);
                imports_ = StartImports(window, store_);
                search_ = NewSearchIndex(store_);
            }
            if (imports_)
                SetDropFileHandler([imports = imports_](const std::string& path, auto answer) {
                    // The handler holds its own reference to the queue, so a drop neither reads
                    // imports_ nor needs lock_.
                    QueueImport(imports, path, std::move(answer));
                });
        }
        return store_ ? S_OK : E_FAIL;
    }
    // The order matters: what Logon started on the store goes before the store is closed, and the
    // drop handler is taken off before the queue stops, so that no later drop goes to a stopped
    // queue. store_ ends up null, which lets a later Logon open it again.
    HRESULT Logoff() override {
        std::lock_guard guard(lock_);
        companion_.reset();
        search_.reset();
        if (imports_) SetDropFileHandler({});
        StopImports(std::exchange(imports_, nullptr));
        if (store_) store_->close();
        store_.reset();
        return S_OK;
    }
    HRESULT GetDefaultFolder(int folder, IFolder** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (folder != olFolderCalendar && folder != olFolderInfrared) return E_INVALIDARG;
        // The pointer is copied under lock_ and used after its release: a Logoff on another thread
        // may close the store meanwhile but cannot free it under this call.
        const std::shared_ptr<Store> store = current();
        if (!store) return E_FAIL;
        *result = NewFolder(store, folder);
        return S_OK;
    }
    HRESULT CreateItem(int itemType, IDispatch** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (itemType != olAppointmentItem) return E_INVALIDARG;
        const std::shared_ptr<Store> store = current();
        if (!store) return E_FAIL;
        AppointmentState state;
        state.fields = NewItemFields();
        state.changed = kAllFields;
        *item = NewAppointment(store, std::move(state));
        return S_OK;
    }
    HRESULT GetItemFromOid(LONG oid, IDispatch** item) override {
        if (!item) return E_POINTER;
        *item = nullptr;
        const std::shared_ptr<Store> store = current();
        if (!store) return E_FAIL;
        const std::shared_ptr<const Snapshot> snapshot = store->snapshot();
        // The caller holds the OID as a signed LONG, the index as 32 unsigned bits. The cast keeps
        // the bits, so an OID above 0x7FFFFFFF, negative to the caller, is still found.
        const std::int64_t index = snapshot->find(static_cast<std::uint32_t>(oid));
        if (index < 0) return E_INVALIDARG;
        const std::shared_ptr<const Series> series =
            snapshot->series(static_cast<std::size_t>(index));
        // The item stands for the series itself, with the master's own times, not for one
        // occurrence of it.
        const Fields& master = series->master;
        *item =
            ReadAppointment(store, series, {master.start, master.end, 0, -1, master.start, false});
        return S_OK;
    }
    HRESULT SysFreeString(BSTR text) override {
        ::SysFreeString(text);
        return S_OK;
    }
    HRESULT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) override {
        if (!time) return E_POINTER;
        return ::VariantTimeToSystemTime(date, time) ? S_OK : E_INVALIDARG;
    }
    HRESULT SystemTimeToVariantTime(SYSTEMTIME* time, DATE* date) override {
        if (!time || !date) return E_POINTER;
        return ::SystemTimeToVariantTime(time, date) ? S_OK : E_INVALIDARG;
    }

    // A log-on without a window starts no search index, so the first request makes it here. Both
    // pointers are taken under one lock and thus belong to the same log-on; both are null when
    // logged off.
    std::pair<std::shared_ptr<Store>, std::shared_ptr<SearchIndex>> search() {
        std::lock_guard guard(lock_);
        if (store_ && !search_) search_ = NewSearchIndex(store_);
        return {store_, search_};
    }
    // The calendars are an interface of their own, got from the logged-on application.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Other interfaces, and a null `object`, are left to the base class. When logged off, the
        // calendars are refused with E_NOINTERFACE and a null result.
        if (!object || !(iid == IID_ICalendars)) return ComObject::QueryInterface(iid, object);
        const std::shared_ptr<Store> store = current();
        *object = store ? NewCalendars(store) : nullptr;
        return store ? S_OK : E_NOINTERFACE;
    }

protected:
    bool isOwnInterface(REFIID iid) const override { return iid == IID_IPOutlookApp; }

private:
    static std::shared_ptr<SearchIndex> NewSearchIndex(const std::shared_ptr<Store>& store) {
        return std::make_shared<SearchIndex>(store, DeviceFolder() / "search.db");
    }

    std::shared_ptr<Store> current() {
        std::lock_guard guard(lock_);
        return store_;
    }

    // Guards the four members below; Logon and Logoff hold it from start to end, so the two never
    // overlap.
    std::mutex lock_;
    std::shared_ptr<Store> store_;
    std::unique_ptr<LogonCompanion> companion_;
    std::shared_ptr<ImportQueue> imports_;
    std::shared_ptr<SearchIndex> search_;
};

}  // namespace

void SetLogonCompanionFactory(LogonCompanionFactory factory) {
    std::lock_guard guard(companionFactoryLock);
    companionFactory = std::move(factory);
}

IPOutlookApp* NewApplication() { return MakeCom<Application>(); }

// A null `app`, or one of another class, fails the dynamic_cast and gives a pair of null pointers.
std::pair<std::shared_ptr<Store>, std::shared_ptr<SearchIndex>> SearchOfApplication(
    IPOutlookApp* app) {
    auto* application = dynamic_cast<Application*>(app);
    if (!application) return {};
    return application->search();
}

}  // namespace device::pim
