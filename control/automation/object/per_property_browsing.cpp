// What a designer's property browser shows for the two enumerated properties
// (IPerPropertyBrowsing): voie and calibre by the names of their constants ("EA0", "c5v"), with
// the list of names to choose from; and which property page edits which property. The names are
// read from the enumerations of the type library, the one place they are written.
#include "nydra_control.h"

#include <string>
#include <utility>
#include <vector>

#include "com_support.h"
#include "error_info.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

using Constants = std::vector<std::pair<long, std::wstring>>;

// The enumeration behind a property, or nullptr for a property that has none.
const GUID* EnumerationOf(DISPID id) {
    if (id == kDispidVoie) return &GUID_voiesKRT;
    if (id == kDispidCalibre) return &GUID_Vcalibre;
    return nullptr;
}

// The constants of an enumeration of ZAVOVO, in the library's order.
HRESULT ConstantsOf(const GUID& enumeration, Constants& constants) {
    ComPtr<ITypeInfo> info;
    RETURN_IF_FAILED(server::TypeInfoOf(enumeration, &info));
    TYPEATTR* attributes = nullptr;
    RETURN_IF_FAILED(info->GetTypeAttr(&attributes));
    const WORD count = attributes->cVars;
    info->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < count; ++i) {
        VARDESC* variable = nullptr;
        RETURN_IF_FAILED(info->GetVarDesc(i, &variable));
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = variable->varkind == VAR_CONST
                         ? VariantChangeType(&value, variable->lpvarValue, 0, VT_I4)
                         : TYPE_E_TYPEMISMATCH;
        com::unique_bstr name;
        if (SUCCEEDED(hr)) hr = info->GetDocumentation(variable->memid, name.put(), nullptr, nullptr, nullptr);
        info->ReleaseVarDesc(variable);
        RETURN_IF_FAILED(hr);
        constants.emplace_back(V_I4(&value), std::wstring(name.get(), SysStringLen(name.get())));
    }
    return S_OK;
}

}  // namespace

// The constant's name for a value of the enumeration; a value outside it shows as its number.
STDMETHODIMP NydraControl::GetDisplayString(DISPID id, BSTR* text) noexcept try {
    if (!text) return E_POINTER;
    *text = nullptr;
    const GUID* enumeration = EnumerationOf(id);
    if (!enumeration) return E_NOTIMPL;
    const long value = id == kDispidVoie ? core_.get_voie() : core_.get_calibre();
    Constants constants;
    RETURN_IF_FAILED(ConstantsOf(*enumeration, constants));
    std::wstring shown = std::to_wstring(value);
    for (const auto& constant : constants) {
        if (constant.first == value) shown = constant.second;
    }
    *text = SysAllocStringLen(shown.data(), static_cast<UINT>(shown.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The control's own page edits the channel, the range and the interval; the stock colour page
// edits BackColor.
STDMETHODIMP NydraControl::MapPropertyToPage(DISPID id, CLSID* page) noexcept {
    if (!page) return E_POINTER;
    *page = CLSID_NULL;
    if (id == kDispidVoie || id == kDispidCalibre || id == kDispidInterval) {
        *page = CLSID_nydraPropertyPage;
        return S_OK;
    }
    if (id == kDispidBackColor) {
        *page = kStockColorPageClsid;
        return S_OK;
    }
    return PERPROP_E_NOPAGEAVAILABLE;
}

// The names of the constants, each with its value as the cookie.
STDMETHODIMP NydraControl::GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) noexcept try {
    if (!strings || !cookies) return E_POINTER;
    *strings = CALPOLESTR{0, nullptr};
    *cookies = CADWORD{0, nullptr};
    const GUID* enumeration = EnumerationOf(id);
    if (!enumeration) return E_NOTIMPL;
    Constants constants;
    RETURN_IF_FAILED(ConstantsOf(*enumeration, constants));
    const ULONG count = static_cast<ULONG>(constants.size());
    auto* names = static_cast<LPOLESTR*>(CoTaskMemAlloc(count * sizeof(LPOLESTR)));
    auto* values = static_cast<DWORD*>(CoTaskMemAlloc(count * sizeof(DWORD)));
    bool complete = names && values;
    for (ULONG i = 0; complete && i < count; ++i) {
        const std::wstring& name = constants[i].second;
        names[i] = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(wchar_t)));
        if (!names[i]) {
            for (ULONG j = 0; j < i; ++j) CoTaskMemFree(names[j]);
            complete = false;
            break;
        }
        name.copy(names[i], name.size());
        names[i][name.size()] = L'\0';
        values[i] = static_cast<DWORD>(constants[i].first);
    }
    if (!complete) {
        CoTaskMemFree(names);
        CoTaskMemFree(values);
        return E_OUTOFMEMORY;
    }
    *strings = CALPOLESTR{count, names};
    *cookies = CADWORD{count, values};
    return S_OK;
} catch (...) {
    return com::HResultFromCaughtException();
}

// The value of a cookie is the constant itself; a cookie that names no constant is refused.
STDMETHODIMP NydraControl::GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) noexcept try {
    if (!value) return E_POINTER;
    VariantInit(value);
    const GUID* enumeration = EnumerationOf(id);
    if (!enumeration) return E_NOTIMPL;
    Constants constants;
    RETURN_IF_FAILED(ConstantsOf(*enumeration, constants));
    for (const auto& constant : constants) {
        if (static_cast<DWORD>(constant.first) != cookie) continue;
        V_VT(value) = VT_I4;
        V_I4(value) = constant.first;
        return S_OK;
    }
    return E_INVALIDARG;
} catch (...) {
    return com::HResultFromCaughtException();
}

}  // namespace nydrax1
