/*
 * Builds the saved settings of nydra1 as a property bag made by container::MemoryPropertyBag, for
 * the control to restore from. Two helpers turn raw values into VARIANTs: one keeps a
 * single-precision value's exact bit pattern, the other makes a text of fixed length.
 * Nydra1Settings fills the bag with the extent, colour, names, value, version and rom entries.
 */
#include "saved_settings.h"

#include <oleauto.h>

#include <cstring>
#include <string>

#include "memory_property_bag.h"

namespace demo {
namespace {

VARIANT SingleBits(DWORD bits) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    // memcpy moves the four bytes unchanged; assigning the DWORD to fltVal would convert the
    // integer's value instead.
    std::memcpy(&v.fltVal, &bits, sizeof bits);
    return v;
}

// A text of exactly `length` characters: the given start, then `fill`.
VARIANT Text(const std::wstring& start, size_t length, wchar_t fill) {
    std::wstring text = start;
    // A longer start is cut to `length` and a shorter one is padded. For example, "V" with length
    // 20 becomes "V" followed by 19 spaces.
    text.resize(length, fill);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The explicit length keeps fill characters that are nulls; the rom text stays 200 characters
    // long.
    v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

}  // namespace

Microsoft::WRL::ComPtr<IPropertyBag> Nydra1Settings() {
    auto bag = container::MemoryPropertyBag::Create();
    bag->AddInt32(L"_extentx", kNydra1Extent.cx);
    bag->AddInt32(L"_extenty", kNydra1Extent.cy);
    bag->AddInt32(L"backcolor", static_cast<LONG>(0x80000005));  // the window colour
    bag->Add(L"nomgrandeur", Text(L"tension", 50, L' '));
    bag->Add(L"nomunite", Text(L"V", 20, L' '));
    bag->Add(L"nomsymbole", Text(L"U", 20, L' '));
    bag->Add(L"valgrandeur", SingleBits(0xB9F00000));  // -0.000457763671875
    bag->Add(L"version", Text(L"7.13", 20, L' '));
    bag->Add(L"rom", Text(L"Pas de r\u00E9ponse d'NYDRA", 200, L'\0'));
    return bag;
}

}  // namespace demo
