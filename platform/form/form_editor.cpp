// The editor: a page of labelled fields over the form's content. Lists,
// check boxes and the pages it opens change the content at once; the text
// fields are read when the form closes. The page scrolls to keep the
// focused field in view, and text fields raise the input panel.
#include <algorithm>
#include <array>

#include "platform/controls/control_classes.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/drop_list_scroll_bar.h"  // kScrollBarWidth
#include "platform/form/control_values.h"
#include "platform/form/form_scroll.h"
#include "platform/form/form_text.h"
#include "platform/form/form_ui.h"
#include "platform/pim/index.h"
#include "platform/pim/patch.h"
#include "platform/shell/shell.h"

namespace device::pim {
namespace {

constexpr WCHAR kEditorClass[] = u"AppointmentEditor";
constexpr WCHAR kEditClass[] = u"EDIT";
constexpr WCHAR kComboClass[] = u"COMBOBOX";
constexpr WCHAR kButtonClass[] = u"BUTTON";
constexpr WCHAR kStaticClass[] = u"STATIC";

enum ControlId : int {
    IDC_SUBJECT = 1101,
    IDC_LOCATION,
    IDC_START_DATE,
    IDC_START_TIME,
    IDC_END_DATE,
    IDC_END_TIME,
    IDC_ALL_DAY,
    IDC_OCCURS,
    IDC_REMINDER_SET,
    IDC_REMINDER_COUNT,
    IDC_REMINDER_UNIT,
    IDC_CATEGORIES,
    IDC_STATUS,
    IDC_SENSITIVITY,
    IDC_NOTES,
    IDC_CALENDAR,
    IDC_OCCURS_TEXT,
};

// The layout, in the page's pixels: a label column, then the fields.
constexpr int kRowHeight = 20;
constexpr int kFieldHeight = 18;
constexpr int kListHeight = 120;  // a drop-down list's field with its list
constexpr int kLabelLeft = 2;
constexpr int kFieldLeft = 64;
constexpr int kFieldRight = 238 - kScrollBarWidth - 2;  // room for the page's scroll bar
constexpr int kLabelIdOffset = 100;                     // a label's id: its field's plus this
constexpr int kNotesHeight = 46;
constexpr int kMinutesPerStep = 15;
constexpr int kMaxReminderCount = 9999;
// Occurs entries beyond the presets: the content's own pattern, the page.
constexpr LPARAM kOwnPattern = 100;
constexpr LPARAM kEditPatternEntry = 101;

struct Placed {
    HWND control;
    RECT place;  // unscrolled
};

struct EditorState {
    std::vector<Placed> controls;
    PageScroll scroll;
    // What an all-day item goes back to when it gets times again: its
    // times of day, and how many days after its first its end fell.
    LocalSeconds timedStart = 9 * 3600, timedLength = 3600;
    std::int64_t timedLaterDays = 0;
};

EditorState* StateOf(HWND editor) {
    return reinterpret_cast<EditorState*>(GetWindowLongW(editor, GWL_USERDATA));
}

FormContent& ContentOf(HWND editor) { return FormOf(GetParent(editor))->content; }

HWND Item(HWND editor, int id) { return GetDlgItem(editor, id); }

LocalSeconds TimeOfDay(LocalSeconds time) { return time - DayOf(time) * kSecondsPerDay; }

HWND AddControl(HWND editor, LPCWSTR className, LPCWSTR text, DWORD style, int id, RECT place) {
    HWND control =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, place.left, place.top,
                        place.right - place.left, place.bottom - place.top, editor,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (control) StateOf(editor)->controls.push_back({control, place});
    return control;
}

// A tap on a label focuses its field.
void AddLabel(HWND editor, LPCWSTR text, int y, int field) {
    AddControl(editor, kStaticClass, text, SS_LEFT | SS_NOPREFIX | SS_NOTIFY,
               field + kLabelIdOffset, {kLabelLeft, y + 2, kFieldLeft - 2, y + kFieldHeight});
}

void AddEdit(HWND editor, int id, int y, int left = kFieldLeft, int right = kFieldRight) {
    AddControl(editor, kEditClass, u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, id,
               {left, y, right, y + kFieldHeight});
}

void AddList(HWND editor, int id, int y, int left = kFieldLeft, int right = kFieldRight) {
    AddControl(editor, kComboClass, u"", WS_TABSTOP | CBS_DROPDOWNLIST, id,
               {left, y, right, y + kListHeight});
}

// A time box takes a typed time as well as a choice from its list.
void AddTimeBox(HWND editor, int id, int y, int left) {
    AddControl(editor, kComboClass, u"", WS_TABSTOP | CBS_DROPDOWN, id,
               {left, y, kFieldRight, y + kListHeight});
}

void AddButton(HWND editor, int id, DWORD style, int y, int left, int right) {
    AddControl(editor, kButtonClass, u"", WS_TABSTOP | style, id,
               {left, y, right, y + kFieldHeight});
}

void CreateFields(HWND editor) {
    int y = 2;
    const auto row = [&](LPCWSTR label, int field) {
        AddLabel(editor, label, y, field);
        const int top = y;
        y += kRowHeight;
        return top;
    };
    AddEdit(editor, IDC_SUBJECT, row(u"Subject", IDC_SUBJECT));
    AddEdit(editor, IDC_LOCATION, row(u"Location", IDC_LOCATION));
    for (const auto& [label, date, time] : {std::tuple{u"Starts", IDC_START_DATE, IDC_START_TIME},
                                            std::tuple{u"Ends", IDC_END_DATE, IDC_END_TIME}}) {
        const int top = row(label, date);
        // A date needs less room than a 12-hour time with its drop-down arrow.
        AddButton(editor, date, BS_PUSHBUTTON, top, kFieldLeft, kFieldLeft + 70);
        AddTimeBox(editor, time, top, kFieldLeft + 72);
    }
    AddButton(editor, IDC_ALL_DAY, BS_AUTOCHECKBOX, row(u"All day", IDC_ALL_DAY), kFieldLeft,
              kFieldLeft + 20);
    AddList(editor, IDC_OCCURS, row(u"Occurs", IDC_OCCURS));
    // Under the box, the repetition in full when the box cannot show it: no
    // room until then (ShowOccursDescription).
    AddControl(editor, kStaticClass, u"", SS_LEFT | SS_NOPREFIX, IDC_OCCURS_TEXT,
               {kFieldLeft + 2, y, kFieldRight, y});
    const int reminder = row(u"Reminder", IDC_REMINDER_SET);
    AddButton(editor, IDC_REMINDER_SET, BS_AUTOCHECKBOX, reminder, kFieldLeft, kFieldLeft + 18);
    AddEdit(editor, IDC_REMINDER_COUNT, reminder, kFieldLeft + 20, kFieldLeft + 50);
    AddList(editor, IDC_REMINDER_UNIT, reminder, kFieldLeft + 52);
    AddButton(editor, IDC_CATEGORIES, BS_PUSHBUTTON, row(u"Categories", IDC_CATEGORIES), kFieldLeft,
              kFieldRight);
    AddList(editor, IDC_STATUS, row(u"Status", IDC_STATUS));
    AddList(editor, IDC_SENSITIVITY, row(u"Sensitivity", IDC_SENSITIVITY));
    AddList(editor, IDC_CALENDAR, row(u"Calendar", IDC_CALENDAR));
    AddLabel(editor, u"Notes", y, IDC_NOTES);
    y += kFieldHeight;
    AddControl(editor, kEditClass, u"",
               WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
               IDC_NOTES, {kLabelLeft, y, kFieldRight, y + kNotesHeight});
    StateOf(editor)->scroll.setHeight(y + kNotesHeight + 2);
}

// The quarter hours of the day, and the time itself when it lies between them.
void FillTimes(HWND list, LocalSeconds time) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const int own = static_cast<int>(TimeOfDay(time) / 60);
    for (int minutes = 0; minutes < 24 * 60; minutes += kMinutesPerStep) {
        if (own > minutes - kMinutesPerStep && own < minutes)
            AddListEntry(list, TimeText(DayOf(time) * kSecondsPerDay + own * 60), own);
        AddListEntry(list, TimeText(minutes * 60), minutes);
    }
    if (own > 24 * 60 - kMinutesPerStep) AddListEntry(list, TimeText(own * 60), own);
    SelectListEntry(list, own);
}

// A repetition with a count or an end date is listed as its own entry, with
// that end in its words: the presets repeat without end.
Occurs ListedOccurs(const FormContent& content) {
    const Occurs occurs = OccursOf(content);
    const bool ends = content.pattern.occurrences > 0 || content.pattern.endDate > 0;
    return occurs != Occurs::Once && ends ? Occurs::Custom : occurs;
}

// Whether the closed box shows the text whole.
bool FitsInBox(HWND box, const std::u16string& text) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!GetComboBoxInfo(box, &info)) return true;
    HDC dc = GetDC(box);
    SIZE size{};
    {
        ControlFont font(dc, FontOf(box));
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    }
    ReleaseDC(box, dc);
    return size.cx <= info.rcItem.right - info.rcItem.left;
}

void Layout(HWND editor);

// Gives the description under the Occurs box the lines its text takes (none
// for no text); the fields below it move with its bottom.
void ShowOccursDescription(HWND editor, const std::u16string& text) {
    HWND description = Item(editor, IDC_OCCURS_TEXT);
    SetWindowTextW(description, text.c_str());
    EditorState& state = *StateOf(editor);
    const auto placed = std::find_if(state.controls.begin(), state.controls.end(),
                                     [&](const Placed& p) { return p.control == description; });
    if (placed == state.controls.end()) return;
    RECT& place = placed->place;
    int height = 0;
    if (!text.empty()) {
        HDC dc = GetDC(description);
        {
            ControlFont font(dc, FontOf(description));
            height = WrappedTextHeight(dc, text, place.right - place.left, DT_LEFT | DT_NOPREFIX);
        }
        ReleaseDC(description, dc);
        height += 4;  // room to the next row
    }
    const int shift = height - (place.bottom - place.top);
    if (shift == 0) return;
    const int below = place.bottom;
    place.bottom += shift;
    for (Placed& other : state.controls)
        if (other.control != description && other.place.top >= below) {
            other.place.top += shift;
            other.place.bottom += shift;
        }
    state.scroll.setHeight(state.scroll.height() + shift);
    state.scroll.scrollTo(editor, state.scroll.offset());
    Layout(editor);
}

// The presets, and the content's own pattern when it is none of them: in
// the box by its words when they fit, else as "Own pattern" with its words
// in full below the box.
void FillOccurs(HWND editor, const FormContent& content) {
    HWND list = Item(editor, IDC_OCCURS);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const Occurs occurs = ListedOccurs(content);
    std::u16string description;
    if (occurs == Occurs::Custom) {
        const std::u16string words = RepetitionText(content);
        const bool fits = FitsInBox(list, words);
        AddListEntry(list, fits ? words : u"Own pattern", kOwnPattern);
        if (!fits) description = words;
    }
    for (Occurs preset :
         {Occurs::Once, Occurs::Weekly, Occurs::Monthly, Occurs::Yearly, Occurs::Weekdays})
        AddListEntry(list, OccursText(preset, content.fields.start), static_cast<LPARAM>(preset));
    AddListEntry(list, OccursText(Occurs::Custom, content.fields.start), kEditPatternEntry);
    SelectListEntry(list, occurs == Occurs::Custom ? kOwnPattern : static_cast<LPARAM>(occurs));
    ShowOccursDescription(editor, description);
}

// The calendars that take appointments, and the appointment's own (which
// may be one that takes no new ones, as Other); each entry's value is its
// place among the form's calendars.
void FillCalendars(HWND editor, const FormSource& source, const std::string& own) {
    HWND list = Item(editor, IDC_CALENDAR);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (std::size_t index = 0; index < source.calendars.size(); ++index) {
        const Calendar& calendar = source.calendars[index];
        if (calendar.takesNew() || calendar.folder == own)
            AddListEntry(list, calendar.name, static_cast<LPARAM>(index));
        if (calendar.folder == own) SelectListEntry(list, static_cast<LPARAM>(index));
    }
}

void OnCalendarChosen(HWND editor) {
    const LPARAM index = SelectedListEntry(Item(editor, IDC_CALENDAR));
    const std::vector<Calendar>& calendars = FormOf(GetParent(editor))->source.calendars;
    if (index >= 0 && static_cast<std::size_t>(index) < calendars.size())
        ContentOf(editor).calendar = calendars[static_cast<std::size_t>(index)].folder;
}

void FillFixedLists(HWND editor) {
    for (int unit = 0; unit < static_cast<int>(ReminderUnits().size()); ++unit)
        AddListEntry(Item(editor, IDC_REMINDER_UNIT), ReminderUnits()[unit] + u"(s) before", unit);
    for (int status = olFree; status <= olOutOfOffice; ++status)
        AddListEntry(Item(editor, IDC_STATUS), BusyStatusText(status), status);
    for (int sensitivity : {olNormal, olPrivate})
        AddListEntry(Item(editor, IDC_SENSITIVITY), SensitivityText(sensitivity), sensitivity);
}

// The fields that follow the times: dates, time lists, the Occurs texts.
void ShowTimes(HWND editor, const FormContent& content) {
    const Fields& f = content.fields;
    SetWindowTextW(Item(editor, IDC_START_DATE), ShortDateText(f.start).c_str());
    SetWindowTextW(Item(editor, IDC_END_DATE), ShortDateText(ReportedEnd(f.end, f.allDay)).c_str());
    FillTimes(Item(editor, IDC_START_TIME), f.start);
    FillTimes(Item(editor, IDC_END_TIME), f.end);
    EnableWindow(Item(editor, IDC_START_TIME), !f.allDay);
    EnableWindow(Item(editor, IDC_END_TIME), !f.allDay);
    SendMessageW(Item(editor, IDC_ALL_DAY), BM_SETCHECK, f.allDay ? BST_CHECKED : BST_UNCHECKED, 0);
    FillOccurs(editor, content);
}

void ShowCategories(HWND editor, const std::u16string& categories) {
    SetWindowTextW(Item(editor, IDC_CATEGORIES),
                   categories.empty() ? u"No categories" : categories.c_str());
}

void ShowReminder(HWND editor, const Fields& f) {
    const ReminderLength length = ReminderLengthOf(f.reminderMinutes);
    SetWindowTextW(Item(editor, IDC_REMINDER_COUNT), NumberText(length.count).c_str());
    SelectListEntry(Item(editor, IDC_REMINDER_UNIT), length.unit);
    SendMessageW(Item(editor, IDC_REMINDER_SET), BM_SETCHECK,
                 f.reminderSet ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(Item(editor, IDC_REMINDER_COUNT), f.reminderSet);
    EnableWindow(Item(editor, IDC_REMINDER_UNIT), f.reminderSet);
}

void ScrollTo(HWND editor, int offset) {
    if (StateOf(editor)->scroll.scrollTo(editor, offset)) Layout(editor);
}

void OnPaint(HWND editor) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(editor, &paint);
    StateOf(editor)->scroll.paintBar(editor, dc);
    EndPaint(editor, &paint);
}

// The stylus on the page itself can only be on its scroll bar.
void OnPen(HWND editor, UINT message, LPARAM lParam) {
    PageScroll& scroll = StateOf(editor)->scroll;
    const int before = scroll.offset();
    const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    if (message == WM_LBUTTONDOWN) scroll.penDown(editor, x, y);
    if (message == WM_MOUSEMOVE) scroll.penMove(editor, y);
    if (message == WM_LBUTTONUP) scroll.penUp();
    if (scroll.offset() != before) Layout(editor);
}

void Layout(HWND editor) {
    EditorState& state = *StateOf(editor);
    for (const Placed& placed : state.controls)
        MoveWindow(placed.control, placed.place.left, placed.place.top - state.scroll.offset(),
                   placed.place.right - placed.place.left, placed.place.bottom - placed.place.top,
                   TRUE);
    InvalidateRect(editor, nullptr, TRUE);
}

std::u16string TextOf(HWND editor, int id) { return WindowText(Item(editor, id)); }

// --- Changes made by the lists, boxes and pages ---------------------------

void OnStartChanged(HWND editor, LocalSeconds start) {
    FormContent& content = ContentOf(editor);
    content = WithStart(content, start, !FormOf(GetParent(editor))->source.occurrence);
    ShowTimes(editor, content);
}

void OnEndChanged(HWND editor, LocalSeconds end) {
    FormContent& content = ContentOf(editor);
    content.fields.end = end;
    ShowTimes(editor, content);
}

void OnPickDate(HWND editor, int id) {
    FormContent& content = ContentOf(editor);
    Fields& f = content.fields;
    const bool start = id == IDC_START_DATE;
    const LocalSeconds shown = start ? f.start : ReportedEnd(f.end, f.allDay);
    LocalSeconds day = DayOf(shown) * kSecondsPerDay;
    if (!PickDate(GetParent(editor), day)) return;
    if (start)
        OnStartChanged(editor, day + TimeOfDay(f.start));
    else
        OnEndChanged(editor, f.allDay ? day + kSecondsPerDay : day + TimeOfDay(f.end));
}

// The time a time box holds: its chosen entry, or what the user typed.
std::optional<int> MinutesInTimeBox(HWND editor, int id) {
    return ParseTimeOfDay(TextOf(editor, id));
}

// A typed time takes effect when the box loses the focus (the end follows
// a new start as it does for a chosen one); a text that is no time stays
// until ok names it.
void OnTimeTyped(HWND editor, int id) {
    const Fields& f = ContentOf(editor).fields;
    const std::optional<int> minutes = MinutesInTimeBox(editor, id);
    if (f.allDay || !minutes) return;
    const LocalSeconds time = id == IDC_START_TIME ? f.start : f.end;
    if (*minutes * 60 == TimeOfDay(time)) return;
    if (id == IDC_START_TIME)
        OnStartChanged(editor, DayOf(f.start) * kSecondsPerDay + *minutes * 60);
    else
        OnEndChanged(editor, DayOf(f.end) * kSecondsPerDay + *minutes * 60);
}

void OnTimeChosen(HWND editor, int id) {
    const LPARAM minutes = SelectedListEntry(Item(editor, id));
    if (minutes < 0) return;
    const Fields& f = ContentOf(editor).fields;
    if (id == IDC_START_TIME)
        OnStartChanged(editor, DayOf(f.start) * kSecondsPerDay + minutes * 60);
    else
        OnEndChanged(editor, DayOf(f.end) * kSecondsPerDay + minutes * 60);
}

void OnAllDay(HWND editor) {
    EditorState& state = *StateOf(editor);
    FormContent& content = ContentOf(editor);
    Fields& f = content.fields;
    const bool allDay = SendMessageW(Item(editor, IDC_ALL_DAY), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (allDay == f.allDay) return;
    const LocalSeconds lastMoment = f.end > f.start ? f.end - 1 : f.start;
    const std::int64_t laterDays = DayOf(lastMoment) - DayOf(f.start);
    if (allDay) {
        state.timedStart = TimeOfDay(f.start);
        state.timedLength = f.end - f.start;
        state.timedLaterDays = laterDays;
        f.start = DayOf(f.start) * kSecondsPerDay;
        f.end = (DayOf(lastMoment) + 1) * kSecondsPerDay;
    } else {
        // Back to the times it had; an appointment that came all-day keeps
        // its days, from the first day's start time to the last day's end.
        f.start += state.timedStart;
        f.end = f.start + state.timedLength;
        if (laterDays != state.timedLaterDays) f.end += laterDays * kSecondsPerDay;
    }
    f.allDay = allDay;
    ShowTimes(editor, content);
}

void OnOccursChosen(HWND editor) {
    FormContent& content = ContentOf(editor);
    const LPARAM entry = SelectedListEntry(Item(editor, IDC_OCCURS));
    if (entry == kEditPatternEntry) {
        FormContent edited = content;
        if (EditPattern(GetParent(editor), edited)) content = edited;
    } else if (entry >= 0 && entry != kOwnPattern) {
        content = WithOccurs(content, static_cast<Occurs>(entry));
        content.pattern.occurrences = 0;
        content.pattern.endDate = 0;
    }
    FillOccurs(editor, content);
}

void OnReminderSet(HWND editor) {
    Fields& f = ContentOf(editor).fields;
    f.reminderSet = SendMessageW(Item(editor, IDC_REMINDER_SET), BM_GETCHECK, 0, 0) == BST_CHECKED;
    EnableWindow(Item(editor, IDC_REMINDER_COUNT), f.reminderSet);
    EnableWindow(Item(editor, IDC_REMINDER_UNIT), f.reminderSet);
}

void OnCategories(HWND editor) {
    Fields& f = ContentOf(editor).fields;
    if (EditCategories(GetParent(editor), f.categories)) ShowCategories(editor, f.categories);
}

bool IsTextField(int id) {
    return id == IDC_SUBJECT || id == IDC_LOCATION || id == IDC_REMINDER_COUNT || id == IDC_NOTES;
}

// The input panel rises with the focus in a text field and goes with it.
// (The form makes room when the panel tells it has come or gone.)
void OnTextFocus(bool gained) {
    if (gained != InputPanelShown()) SipShowIM(gained ? SIPF_ON : SIPF_OFF);
}

LRESULT OnCommand(HWND editor, int id, WORD code) {
    if (id >= kLabelIdOffset + IDC_SUBJECT && code == STN_CLICKED &&
        Item(editor, id - kLabelIdOffset)) {
        SetFocus(Item(editor, id - kLabelIdOffset));
        ScrollEditorToFocus(editor);
        return 0;
    }
    if (IsTextField(id) && (code == EN_SETFOCUS || code == EN_KILLFOCUS)) {
        OnTextFocus(code == EN_SETFOCUS);
        if (code == EN_SETFOCUS) ScrollEditorToFocus(editor);
        return 0;
    }
    const bool timeBox = id == IDC_START_TIME || id == IDC_END_TIME;
    if (timeBox && (code == CBN_SETFOCUS || code == CBN_KILLFOCUS)) {
        if (code == CBN_KILLFOCUS) OnTimeTyped(editor, id);
        OnTextFocus(code == CBN_SETFOCUS);
        return 0;
    }
    if (code == CBN_SELCHANGE) {
        if (id == IDC_START_TIME || id == IDC_END_TIME) OnTimeChosen(editor, id);
        if (id == IDC_OCCURS) OnOccursChosen(editor);
        if (id == IDC_CALENDAR) OnCalendarChosen(editor);
        if (id == IDC_STATUS)
            ContentOf(editor).fields.busyStatus =
                static_cast<int>(SelectedListEntry(Item(editor, id)));
        if (id == IDC_SENSITIVITY)
            ContentOf(editor).fields.sensitivity =
                static_cast<int>(SelectedListEntry(Item(editor, id)));
        return 0;
    }
    if (code != BN_CLICKED) return 0;
    switch (id) {
        case IDC_START_DATE:
        case IDC_END_DATE:
            OnPickDate(editor, id);
            break;
        case IDC_ALL_DAY:
            OnAllDay(editor);
            break;
        case IDC_REMINDER_SET:
            OnReminderSet(editor);
            break;
        case IDC_CATEGORIES:
            OnCategories(editor);
            break;
        default:
            break;
    }
    return 0;
}

LRESULT CALLBACK EditorProc(HWND editor, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!ControlState<EditorState>(editor, message, GWL_USERDATA))
        return DefWindowProcW(editor, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            return OnCommand(editor, LOWORD(wParam), HIWORD(wParam));
        case WM_PAINT:
            OnPaint(editor);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            OnPen(editor, message, lParam);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORBTN:
            // The dialog's own colours, for controls on this page too.
            return SendMessageW(GetParent(editor), message, wParam, lParam);
        default:
            return DefWindowProcW(editor, message, wParam, lParam);
    }
}

}  // namespace

HWND CreateEditor(HWND dialog) {
    HWND editor = CreatePageWindow(dialog, kEditorClass, u"", EditorProc);
    if (!editor) return nullptr;
    CreateFields(editor);
    FillFixedLists(editor);
    return editor;
}

void ShowContentInEditor(HWND editor, const FormContent& content) {
    const Fields& f = content.fields;
    SetWindowTextW(Item(editor, IDC_SUBJECT), f.subject.c_str());
    SetWindowTextW(Item(editor, IDC_LOCATION), f.location.c_str());
    SetWindowTextW(Item(editor, IDC_NOTES), f.body.c_str());
    ShowTimes(editor, content);
    ShowReminder(editor, f);
    ShowCategories(editor, f.categories);
    SelectListEntry(Item(editor, IDC_STATUS), f.busyStatus);
    SelectListEntry(Item(editor, IDC_SENSITIVITY),
                    f.sensitivity == olNormal ? olNormal : olPrivate);
    FillCalendars(editor, FormOf(GetParent(editor))->source, content.calendar);
    SetFocus(Item(editor, IDC_SUBJECT));
}

std::optional<FormProblem> TypedTimeProblem(HWND editor) {
    if (ContentOf(editor).fields.allDay) return std::nullopt;
    for (const auto& [id, label] : {std::pair{IDC_START_TIME, u"Starts"}, {IDC_END_TIME, u"Ends"}})
        if (!MinutesInTimeBox(editor, id))
            return FormProblem{kTimesField, std::u16string(label) + u": \"" + TextOf(editor, id) +
                                                u"\" is not a time of day."};
    return std::nullopt;
}

FormContent ContentOfEditor(HWND editor, const FormContent& content) {
    // A time still being typed counts as if its box had lost the focus.
    OnTimeTyped(editor, IDC_START_TIME);
    OnTimeTyped(editor, IDC_END_TIME);
    FormContent read = content;
    Fields& f = read.fields;
    f.subject = TextOf(editor, IDC_SUBJECT);
    f.location = TextOf(editor, IDC_LOCATION);
    f.body = TextOf(editor, IDC_NOTES);
    if (f.reminderSet) {
        const int count = NumberInField(Item(editor, IDC_REMINDER_COUNT), kMaxReminderCount);
        const LPARAM unit = SelectedListEntry(Item(editor, IDC_REMINDER_UNIT));
        f.reminderMinutes = count * ReminderUnitMinutes(unit < 0 ? 0 : static_cast<int>(unit));
    }
    return read;
}

void FocusEditorField(HWND editor, int field) {
    SetFocus(Item(editor, field == kTimesField ? IDC_END_DATE : IDC_OCCURS));
    ScrollEditorToFocus(editor);
}

void ScrollEditorToFocus(HWND editor) {
    const EditorState* found = StateOf(editor);
    if (!found) return;  // the page is going
    const EditorState& state = *found;
    RECT client{};
    GetClientRect(editor, &client);
    int scroll = state.scroll.offset();
    for (const Placed& placed : state.controls) {
        if (placed.control != GetFocus()) continue;
        const int bottom =
            placed.place.top + std::min<int>(placed.place.bottom - placed.place.top, kNotesHeight);
        if (placed.place.top - scroll < 0) scroll = placed.place.top - 2;
        if (bottom - scroll > client.bottom) scroll = bottom - client.bottom + 2;
    }
    ScrollTo(editor, scroll);
}

}  // namespace device::pim
