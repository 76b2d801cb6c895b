// A fresh device folder and calendar per test, and the store opened on it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/text.h"
#include "platform/locale/locale.h"
#include "platform/pim/pim.h"
#include "tests/support/khal.h"
#include "tests/support/temporary_folder.h"

using testdevice::KhalList;

// The text without its DTSTAMP and LAST-MODIFIED lines, which every write
// sets to the time of the change: what else a write changed.
inline std::string WithoutChangeStamps(std::string text) {
    // The leading newline in the name makes it match at the start of a line. The erased part runs
    // from the name's first letter through the next newline, so the newline before it stays:
    // "A\nDTSTAMP:x\nB" has its match at 1 and the next newline at 11, loses the 10 characters
    // from 2, and becomes "A\nB". Without a closing newline the erasure runs to the end of the
    // text.
    for (const char* name : {"\nDTSTAMP:", "\nLAST-MODIFIED:"})
        for (std::size_t at; (at = text.find(name)) != std::string::npos;)
            text.erase(at + 1, text.find('\n', at + 1) - at);
    return text;
}

// One row of a walk, copied out of the item so that it stays usable after the item is released.
struct Listed {
    std::u16string subject;
    DATE start, end;
};

// Gives each test its own folder and environment, and the helpers that write files, log on and
// query. Logging on is left to the test, because the files it wants read at the start have to be
// written first.
class PimTest : public ::testing::Test {
public:
    void SetUp() override {
        home_ = deviceFolder_.path();
        calendar_ = home_ / "calendar";
        std::filesystem::create_directories(calendar_);
        // The last argument overwrites the value that an earlier test of the same process left
        // behind. Both variables must be set before LogOn creates the application.
        setenv("PELLUCAN_HOME", home_.c_str(), 1);
        setenv("PELLUCAN_CALENDAR", calendar_.c_str(), 1);
    }
    // Runs before the members are destroyed, so the store is logged off while deviceFolder_ still
    // exists.
    void TearDown() override { LogOff(); }

    void Write(const std::string& name, const std::string& text) {
        // Binary mode keeps the \r\n line ends as given. The stream is a temporary, so the file is
        // closed and complete when the statement ends.
        std::ofstream(calendar_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::filesystem::path& path) const {
        // A file that cannot be opened reads as an empty text, not as a test failure.
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // The calendar files of every collection (no metadata files).
    std::vector<std::filesystem::path> Files() const {
        std::vector<std::filesystem::path> files;
        // Goes down into subfolders because a collection is a folder of its own. The iterator
        // promises no order, so a caller that needs one must sort.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(calendar_))
            if (entry.is_regular_file() && entry.path().extension() == ".ics")
                files.push_back(entry.path());
        return files;
    }

    // A failed ASSERT leaves this function but not the calling test. The pointers are overwritten
    // without a release, so a second log-on needs a LogOff before it.
    void LogOn(HWND window = nullptr) {
        ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IPOutlookApp, reinterpret_cast<void**>(&app_)),
                  S_OK);
        ASSERT_EQ(app_->Logon(window), S_OK);
        ASSERT_EQ(app_->GetDefaultFolder(olFolderCalendar, &folder_), S_OK);
    }
    // Log-on returns before the files are read; this waits for the reading.
    void AwaitReading() { Query(Between(2000, 1, 1, 2000, 1, 1)); }
    // A start from the cache shows the calendar as it was and then checks
    // the files: this waits (10 s at most) until `holds` is true.
    template <class Condition>
    static bool Eventually(Condition holds) {
        // The steady clock keeps the limit at 10 s even if the system time is changed meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tried before the deadline is looked at, so it runs at least once, and
        // one that already holds costs no sleep.
        while (!holds()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // Gives back the folder before the application that handed it out. The pointers end as null,
    // so TearDown may call this again after a test that logged off itself or never logged on.
    void LogOff() {
        if (folder_) folder_->Release();
        if (app_) {
            app_->Logoff();
            app_->Release();
        }
        folder_ = nullptr;
        app_ = nullptr;
    }

    // A DATE counts days, with the time of day as its fraction: 9:00 adds 0.375. Subtracting two
    // midnights therefore gives whole days.
    static DATE Date(int year, int month, int day, int hour = 0, int minute = 0) {
        SYSTEMTIME time{
            static_cast<WORD>(year), static_cast<WORD>(month),  0, static_cast<WORD>(day),
            static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
        DATE date = 0;
        SystemTimeToVariantTime(&time, &date);
        return date;
    }
    static std::u16string Short(int year, int month, int day) {
        return device::FormatShortDate(SYSTEMTIME{static_cast<WORD>(year), static_cast<WORD>(month),
                                                  0, static_cast<WORD>(day), 0, 0, 0, 0});
    }
    static std::u16string Between(int y1, int m1, int d1, int y2, int m2, int d2,
                                  const char16_t* format = u"[End] >= %1 AND [Start] <= %2") {
        // The format must hold both %1 and %2, since replace throws if find returns npos.
        // Between(2024, 3, 10, 2024, 3, 10) asks for what ends on the 10th or later and starts on
        // the 10th or earlier, that is, what touches that day.
        std::u16string text = format;
        text.replace(text.find(u"%1"), 2, Short(y1, m1, d1));
        text.replace(text.find(u"%2"), 2, Short(y2, m2, d2));
        return text;
    }

    // Every item of a Find walk with recurrences, in the store's order.
    std::vector<Listed> Query(const std::u16string& restriction) {
        IPOutlookItemCollection* items = nullptr;
        folder_->get_Items(&items);
        items->put_IncludeRecurrences(VARIANT_TRUE);
        BSTR sort = SysAllocString(u"[Start]");
        items->Sort(sort, VARIANT_FALSE);
        SysFreeString(sort);
        BSTR text = SysAllocString(restriction.c_str());
        std::vector<Listed> listed;
        IDispatch* item = nullptr;
        // A failed Find is reported but does not stop the test; a null item then gives an empty
        // list.
        EXPECT_EQ(items->Find(text, &item), S_OK);
        while (item) {
            listed.push_back(Describe(static_cast<IAppointment*>(item)));
            // The reference must go before FindNext overwrites the pointer. A null item from
            // FindNext ends the walk.
            item->Release();
            items->FindNext(&item);
        }
        SysFreeString(text);
        items->Release();
        return listed;
    }
    static Listed Describe(IAppointment* appointment) {
        Listed row{};
        BSTR subject = nullptr;
        appointment->get_Subject(&subject);
        row.subject = subject;
        SysFreeString(subject);
        appointment->get_Start(&row.start);
        appointment->get_End(&row.end);
        return row;
    }
    // The caller owns the returned reference and must release it; null means that the store did
    // not give an item for this OID.
    IAppointment* ItemFromOid(LONG oid) {
        IDispatch* item = nullptr;
        return app_->GetItemFromOid(oid, &item) == S_OK ? static_cast<IAppointment*>(item)
                                                        : nullptr;
    }
    // A text of the item of that OID, by its getter (&IAppointment::get_Body…).
    std::u16string TextOf(LONG oid, HRESULT (IAppointment::*get)(BSTR*)) {
        IAppointment* item = ItemFromOid(oid);
        // Tells a missing item from an item whose text is empty.
        if (!item) return u"(no item)";
        BSTR text = nullptr;
        (item->*get)(&text);
        std::u16string result = text ? text : u"";
        SysFreeString(text);
        item->Release();
        return result;
    }
    // Walks to the end without stopping at a match, so with several items of that subject the last
    // one's OID is returned, and 0 when there is none.
    LONG OidOf(const std::u16string& subject, const std::u16string& restriction) {
        IPOutlookItemCollection* items = nullptr;
        folder_->get_Items(&items);
        items->put_IncludeRecurrences(VARIANT_TRUE);
        BSTR text = SysAllocString(restriction.c_str());
        LONG oid = 0;
        IDispatch* item = nullptr;
        for (items->Find(text, &item); item; items->FindNext(&item)) {
            if (Describe(static_cast<IAppointment*>(item)).subject == subject)
                static_cast<IAppointment*>(item)->get_Oid(&oid);
            item->Release();
        }
        SysFreeString(text);
        items->Release();
        return oid;
    }

    testdevice::TemporaryFolder deviceFolder_{"pellucan-pim"};
    std::filesystem::path home_, calendar_;
    // Both references are held from LogOn to LogOff and are null otherwise.
    IPOutlookApp* app_ = nullptr;
    IFolder* folder_ = nullptr;
};

// The body is put directly before END:VEVENT, so its last line must end in \r\n too. The stamp is
// fixed, which makes the text the same in each run.
inline std::string Event(const std::string& uid, const std::string& body) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20240101T000000Z\r\n" + body + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}
