#include "property_page.h"

#include <cwchar>
#include <new>
#include <string>

#include "error_info.h"
#include "nydra_interfaces.h"
#include "property_page_resource.h"

using Microsoft::WRL::ComPtr;

namespace nydrax1 {
namespace {

constexpr wchar_t kPageTitle[] = L"nydra";

// The property's current value on `object`, as a 32-bit integer (0 when it cannot be read).
long ReadProperty(IDispatch* object, DISPID id) {
    DISPPARAMS none{};
    com::unique_variant value;
    if (SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.put(), nullptr,
                                 nullptr)) &&
        SUCCEEDED(VariantChangeType(value.get(), value.get(), 0, VT_I4)))
        return V_I4(value.get());
    return 0;
}

// Fills a drop-down list with the names of an enumerated property and selects the current value.
void FillList(HWND list, IDispatch* object, DISPID id) {
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    ComPtr<IPerPropertyBrowsing> browsing;
    if (FAILED(object->QueryInterface(IID_PPV_ARGS(&browsing)))) return;
    CALPOLESTR names{};
    CADWORD cookies{};
    if (FAILED(browsing->GetPredefinedStrings(id, &names, &cookies))) return;
    const long current = ReadProperty(object, id);
    for (ULONG i = 0; i < names.cElems; ++i) {
        const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names.pElems[i]));
        SendMessageW(list, CB_SETITEMDATA, index, static_cast<LPARAM>(cookies.pElems[i]));
        if (static_cast<long>(cookies.pElems[i]) == current) SendMessageW(list, CB_SETCURSEL, index, 0);
        CoTaskMemFree(names.pElems[i]);
    }
    CoTaskMemFree(names.pElems);
    CoTaskMemFree(cookies.pElems);
}

// What a failed assignment shows: the control's own description; for a text that does not
// convert to the property's type, the automation error's text; otherwise the system's, or the
// failure's number when the system has no text for it.
std::wstring AssignmentFailureText(HRESULT hr, const com::unique_excepinfo& exception) {
    std::wstring text = exception.Description();
    if (!text.empty()) return text;
    if (hr == DISP_E_TYPEMISMATCH) return L"Type mismatch";
    if (hr == DISP_E_OVERFLOW) return L"Overflow";
    text = com::SystemMessage(hr);
    if (!text.empty()) return text;
    wchar_t number[32];
    if (HRESULT_FACILITY(hr) == FACILITY_CONTROL)
        std::swprintf(number, 32, L"Erreur %u", static_cast<unsigned>(HRESULT_CODE(hr)));
    else
        std::swprintf(number, 32, L"Erreur 0x%08lX", static_cast<unsigned long>(hr));
    return number;
}

INT_PTR CALLBACK MeasuringProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

HRESULT PropertyPage::Create(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const ComPtr<PropertyPage> page = com::Adopt(new (std::nothrow) PropertyPage());
    if (!page) return E_OUTOFMEMORY;
    return page->QueryInterface(riid, object);
}

PropertyPage::~PropertyPage() {
    if (dialog_) DestroyWindow(dialog_);
}

STDMETHODIMP PropertyPage::SetPageSite(IPropertyPageSite* site) noexcept {
    site_ = site;
    return S_OK;
}

// Every object must be a control with IDispatch; none (count 0) lets the objects go.
STDMETHODIMP PropertyPage::SetObjects(ULONG count, IUnknown** objects) noexcept try {
    if (count && !objects) return E_POINTER;
    std::vector<ComPtr<IDispatch>> dispatches;
    for (ULONG i = 0; i < count; ++i) {
        ComPtr<IDispatch> dispatch;
        if (!objects[i] || FAILED(objects[i]->QueryInterface(IID_PPV_ARGS(&dispatch)))) return E_NOINTERFACE;
        dispatches.push_back(std::move(dispatch));
    }
    objects_ = std::move(dispatches);
    dirty_ = voie_changed_ = calibre_changed_ = interval_changed_ = false;
    if (dialog_) Fill();
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

STDMETHODIMP PropertyPage::Activate(HWND parent, LPCRECT place, BOOL) noexcept {
    if (!place) return E_POINTER;
    if (dialog_) return E_UNEXPECTED;
    dialog_ = CreateDialogParamW(server::Instance(), MAKEINTRESOURCEW(IDD_NYDRA_PAGE), parent, DialogProc,
                                 reinterpret_cast<LPARAM>(this));
    if (!dialog_) return HRESULT_FROM_WIN32(GetLastError());
    Move(place);
    Fill();
    return S_OK;
}

STDMETHODIMP PropertyPage::Deactivate() noexcept {
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
    return S_OK;
}

// The page's size in pixels, from its dialog units as the dialog itself measures them.
STDMETHODIMP PropertyPage::GetPageInfo(PROPPAGEINFO* info) noexcept {
    if (!info) return E_POINTER;
    const HWND measuring = CreateDialogParamW(server::Instance(), MAKEINTRESOURCEW(IDD_NYDRA_PAGE),
                                              GetDesktopWindow(), MeasuringProc, 0);
    RECT size = {0, 0, 230, 96};
    if (measuring) {
        MapDialogRect(measuring, &size);
        DestroyWindow(measuring);
    }
    const size_t bytes = sizeof kPageTitle;
    auto* title = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!title) return E_OUTOFMEMORY;
    CopyMemory(title, kPageTitle, bytes);
    info->cb = sizeof *info;
    info->pszTitle = title;
    info->size = SIZE{size.right, size.bottom};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP PropertyPage::Show(UINT command) noexcept {
    if (!dialog_) return E_UNEXPECTED;
    ShowWindow(dialog_, command);
    return S_OK;
}

STDMETHODIMP PropertyPage::Move(LPCRECT place) noexcept {
    if (!place) return E_POINTER;
    if (!dialog_) return E_UNEXPECTED;
    MoveWindow(dialog_, place->left, place->top, place->right - place->left, place->bottom - place->top, TRUE);
    return S_OK;
}

STDMETHODIMP PropertyPage::TranslateAccelerator(MSG* message) noexcept {
    if (!message) return E_POINTER;
    return dialog_ && IsDialogMessageW(dialog_, message) ? S_OK : S_FALSE;
}

// The interval goes first, as the text typed, so that the control itself judges it: an invalid
// one shows the control's error and nothing is assigned. The channel and the range come from
// the lists of valid names, the range before the channel: assigning the channel calibrates with
// the range in force (on a KRV, CalMin and CalMax), assigning the range does not.
STDMETHODIMP PropertyPage::Apply() noexcept try {
    if (!dirty_) return S_OK;
    if (dialog_) SetDlgItemTextW(dialog_, IDC_PAGE_MESSAGE, L"");
    if (interval_changed_ && dialog_) {
        const int length = GetWindowTextLengthW(GetDlgItem(dialog_, IDC_PAGE_INTERVAL));
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        GetDlgItemTextW(dialog_, IDC_PAGE_INTERVAL, text.data(), length + 1);
        com::unique_variant value;
        V_VT(value.get()) = VT_BSTR;
        V_BSTR(value.get()) = SysAllocStringLen(text.data(), static_cast<UINT>(length));
        if (!V_BSTR(value.get())) return E_OUTOFMEMORY;
        RETURN_IF_FAILED(Assign(kDispidInterval, *value.get()));
        interval_changed_ = false;
    }
    const struct {
        bool& changed;
        int control;
        DISPID id;
    } lists[] = {{calibre_changed_, IDC_PAGE_CALIBRE, kDispidCalibre}, {voie_changed_, IDC_PAGE_VOIE, kDispidVoie}};
    for (const auto& list : lists) {
        if (!list.changed || !dialog_) continue;
        const HWND box = GetDlgItem(dialog_, list.control);
        const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
        if (index == CB_ERR) continue;
        VARIANT value;
        V_VT(&value) = VT_I4;
        V_I4(&value) = static_cast<LONG>(SendMessageW(box, CB_GETITEMDATA, index, 0));
        RETURN_IF_FAILED(Assign(list.id, value));
        list.changed = false;
    }
    dirty_ = false;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_CLEAN);
    return S_OK;
} catch (...) {
    return E_OUTOFMEMORY;
}

HRESULT PropertyPage::Assign(DISPID id, VARIANT& value) {
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &put, 1, 1};
    for (const ComPtr<IDispatch>& object : objects_) {
        // A DISP_E_EXCEPTION names its failure in scode, or, from a server that fills only wCode,
        // as an error number; the texts may come from a deferred fill-in. An exception that
        // names no failure is still one.
        com::unique_excepinfo exception;
        const HRESULT hr = com::InvokeStatus(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT,
                                                            &params, nullptr, exception.put(), nullptr),
                                             exception);
        if (FAILED(hr) && dialog_)
            SetDlgItemTextW(dialog_, IDC_PAGE_MESSAGE, AssignmentFailureText(hr, exception).c_str());
        RETURN_IF_FAILED(hr);
    }
    return S_OK;
}

void PropertyPage::Fill() {
    if (!dialog_ || objects_.empty()) return;
    IDispatch* const first = objects_.front().Get();
    filling_ = true;
    FillList(GetDlgItem(dialog_, IDC_PAGE_VOIE), first, kDispidVoie);
    FillList(GetDlgItem(dialog_, IDC_PAGE_CALIBRE), first, kDispidCalibre);
    SetDlgItemTextW(dialog_, IDC_PAGE_INTERVAL, std::to_wstring(ReadProperty(first, kDispidInterval)).c_str());
    SetDlgItemTextW(dialog_, IDC_PAGE_MESSAGE, L"");
    filling_ = false;
}

void PropertyPage::Changed(int id) {
    if (filling_) return;
    if (id == IDC_PAGE_VOIE) voie_changed_ = true;
    if (id == IDC_PAGE_CALIBRE) calibre_changed_ = true;
    if (id == IDC_PAGE_INTERVAL) interval_changed_ = true;
    dirty_ = true;
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CALLBACK PropertyPage::DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        return FALSE;
    }
    auto* page = reinterpret_cast<PropertyPage*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!page) return FALSE;
    if (message == WM_COMMAND) {
        const int id = LOWORD(wparam), code = HIWORD(wparam);
        if ((code == CBN_SELCHANGE && (id == IDC_PAGE_VOIE || id == IDC_PAGE_CALIBRE)) ||
            (code == EN_CHANGE && id == IDC_PAGE_INTERVAL))
            page->Changed(id);
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
        if (page->dialog_ == dialog) page->dialog_ = nullptr;
    }
    return FALSE;
}

}  // namespace nydrax1

HRESULT nydrax1::server::CreateNydraPropertyPage(REFIID riid, void** object) {
    return PropertyPage::Create(riid, object);
}
