// A program that writes the calendar without end through the store, as the
// program's pastes, deletes and form saves do: new appointments, changed
// subjects and deletions in turn, until it is killed.
#include <cstdlib>
#include <string>

#include "platform/locale/locale.h"
#include "platform/pim/pim.h"

namespace {

DATE Day(int day, int hour) {
    SYSTEMTIME time{2024, 5, 0, static_cast<WORD>(day), static_cast<WORD>(hour), 0, 0, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date;
}

// The index-th appointment of May 2024 (wrapping round), or null.
IAppointment* Nth(IFolder* folder, int index) {
    IPOutlookItemCollection* items = nullptr;
    folder->get_Items(&items);
    int count = 0;
    items->get_Count(&count);
    IDispatch* item = nullptr;
    if (count > 0) items->Item(index % count + 1, &item);
    items->Release();
    return static_cast<IAppointment*>(item);
}

void SetSubject(IAppointment* appointment, const std::u16string& subject) {
    BSTR text = SysAllocString(subject.c_str());
    appointment->put_Subject(text);
    SysFreeString(text);
}

}  // namespace

int main() {
    IPOutlookApp* app = nullptr;
    IFolder* folder = nullptr;
    if (CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                         reinterpret_cast<void**>(&app)) != S_OK ||
        app->Logon(nullptr) != S_OK || app->GetDefaultFolder(olFolderCalendar, &folder) != S_OK)
        return 1;
    for (int i = 0;; ++i) {
        IAppointment* appointment = nullptr;
        if (i % 3 == 0) {
            IDispatch* created = nullptr;
            app->CreateItem(olAppointmentItem, &created);
            appointment = static_cast<IAppointment*>(created);
            appointment->put_Start(Day(1 + i % 28, 10));
            appointment->put_End(Day(1 + i % 28, 11));
            SetSubject(appointment, u"Created " + std::u16string(1, u'a' + i % 26));
            appointment->Save();
        } else if ((appointment = Nth(folder, i))) {
            if (i % 3 == 1) {
                SetSubject(appointment, u"Changed " + std::u16string(1, u'a' + i % 26));
                appointment->Save();
            } else {
                appointment->Delete();
            }
        }
        if (appointment) appointment->Release();
    }
}
