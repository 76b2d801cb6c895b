// COM basics of the device: apartments (a per-thread count only: every
// object of the store works from any thread), object creation and BSTR.
#include <cstdlib>
#include <cstring>

#include "platform/pim/com_objects.h"

// Supplies the COM entry points and string functions on top of a per-thread counter and the C
// heap. One class can be created here, the application object. A string's block starts with its
// length in bytes, and callers get a pointer just past that prefix, so allocating, measuring and
// freeing must agree on the layout.
HRESULT CoInitializeEx(LPVOID, DWORD) {
    return device::pim::ComInitialisations()++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // A call without a matching initialisation is ignored, so the count never goes below zero.
    if (device::pim::ComInitialisations() > 0) --device::pim::ComInitialisations();
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID iid, LPVOID* object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(clsid == CLSID_Application)) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    IPOutlookApp* application = device::pim::NewApplication();
    // The new object already has one reference and a successful query adds the caller's. Releasing
    // the first one leaves the caller as sole owner, or deletes the object when the interface is
    // unknown.
    const HRESULT result = application->QueryInterface(iid, object);
    application->Release();
    return result;
}

namespace {

using Prefix = std::uint32_t;  // the text's length in bytes

}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    // Zeroed memory supplies the terminator, and blank characters when text is null. A length of 3
    // takes 4 + 4 * 2 = 12 bytes, and the prefix holds 6.
    void* block = std::calloc(1, sizeof(Prefix) + (std::size_t{length} + 1) * sizeof(OLECHAR));
    if (!block) return nullptr;
    const Prefix bytes = static_cast<Prefix>(length * sizeof(OLECHAR));
    std::memcpy(block, &bytes, sizeof bytes);
    auto* characters = reinterpret_cast<OLECHAR*>(static_cast<char*>(block) + sizeof(Prefix));
    if (text) std::memcpy(characters, text, length * sizeof(OLECHAR));
    return characters;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    UINT length = 0;
    while (text[length]) ++length;
    return SysAllocStringLen(text, length);
}

void SysFreeString(BSTR text) {
    // The heap knows the block by its start, which lies one prefix before the characters.
    if (text) std::free(reinterpret_cast<char*>(text) - sizeof(Prefix));
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    Prefix bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(Prefix), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

namespace device::pim {

int& ComInitialisations() {
    thread_local int count = 0;
    return count;
}

BSTR ToBstr(std::u16string_view text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Takes the stored length instead of looking for a terminator, so zero characters inside the text
// survive. Null becomes an empty string.
std::u16string FromBstr(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : u""; }

}  // namespace device::pim
