// Answering an invitation from the card: Accept, Tentative or Decline write
// the user's answer into the appointment and a reply for the organiser into
// the outbox, which the user's mail program sends.
#include "platform/base/paths.h"
#include "platform/base/resources.h"
#include "platform/base/text.h"
#include "platform/form/form_ui.h"
#include "platform/form/invitation_notice.h"
#include "platform/pim/own_addresses.h"
#include "platform/pim/store.h"
#include "platform/shell/shell.h"

namespace device::pim {
namespace {

constexpr UINT kAddressMenuId = 32604;
constexpr UINT kFirstAddressCommand = 32620;
constexpr std::size_t kMostAddresses = 20;
constexpr int kMenuBottom = 294;  // the menu opens above the menu bar

std::string PartstatOf(UINT command) {
    if (command == kAcceptCommand) return "ACCEPTED";
    if (command == kTentativeCommand) return "TENTATIVE";
    return "DECLINED";
}

// At the user's first answer: which attendee they are, picked from a menu
// of the invited addresses ("I am ana@example.org").
std::optional<Answer> PickOwnAttendee(HWND dialog, const std::vector<Answer>& attendees) {
    static std::vector<std::u16string> texts;
    static std::vector<MenuItemTemplate> items;
    static MenuTemplate popup;
    static MenuItemTemplate bar[1];
    static MenuTemplate menu;
    texts.clear();
    items.clear();
    for (const Answer& attendee : attendees) {
        if (texts.size() == kMostAddresses) break;
        texts.push_back(u"I am " + FromUtf8(AddressKey(attendee.address)));
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        items.push_back(
            {MF_STRING, kFirstAddressCommand + static_cast<UINT>(i), texts[i].c_str(), nullptr});
    popup = {items.data(), static_cast<int>(items.size())};
    bar[0] = {MF_POPUP, 0, u"Address", &popup};
    menu = {bar, 1};
    RegisterResource(ResourceType::Menu, kAddressMenuId, &menu);
    HMENU loaded = LoadMenuW(nullptr, MAKEINTRESOURCE(kAddressMenuId));
    if (!loaded) return std::nullopt;
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(GetSubMenu(loaded, 0), TPM_CENTERALIGN | TPM_BOTTOMALIGN | TPM_RETURNCMD,
                         120, kMenuBottom, dialog, nullptr));
    DestroyMenu(loaded);
    if (chosen < kFirstAddressCommand || chosen >= kFirstAddressCommand + texts.size())
        return std::nullopt;
    return attendees[chosen - kFirstAddressCommand];
}

}  // namespace

void AnswerInvitation(AppointmentForm& form, UINT command) {
    InvitationSource& invitation = *form.source.invitation;
    std::optional<Answer> own = invitation.own;
    if (!own) own = PickOwnAttendee(form.dialog, invitation.attendees);
    if (!own) return;
    // Kept for the invitations to come; the answer goes out even when the
    // registry cannot be written.
    AddOwnAddress(own->address);
    const std::string partstat = PartstatOf(command);
    const std::optional<std::filesystem::path> reply = form.source.store->answer(
        form.source.oid, invitation.occurrence, own->address, partstat, OutboxFolder());
    if (!reply) {
        MessageBoxW(form.dialog, u"Your answer could not be written.", kFormTitle, MB_OK);
        return;
    }
    own->partstat = partstat;
    invitation.own = own;
    InvalidateRect(form.card, nullptr, TRUE);
    const std::u16string subject =
        form.content.fields.subject.empty() ? kNoSubject : form.content.fields.subject;
    const std::u16string told = u"You " + AnswerWord(partstat) + u" " + subject +
                                u". Your answer to " + invitation.organizer.name + u" is in " +
                                FromUtf8(reply->string()) + u", for your mail program to send.";
    MessageBoxW(form.dialog, told.c_str(), kFormTitle, MB_OK);
}

}  // namespace device::pim
