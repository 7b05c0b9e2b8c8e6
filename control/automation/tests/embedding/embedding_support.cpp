/*
 * Gives tests of the embeddable control what they share: creating it and reaching its interfaces,
 * a popup window that acts as an OLE client site, in-place site and frame, an in-memory property
 * bag with VARIANT builders, a timer event sink, reading the control's journal file, and rough
 * counts of GDI objects and kernel handles. A test makes a container, calls Embed with a control
 * and later Remove. Between those calls the container records each site callback in calls_ and
 * routes some through optional hooks. The journal environment sets NYDRA_SIM_LOG before any test
 * runs, so every journal read sees the same per-process file.
 */
#include "embedding_support.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace nydra_test {

ComPtr<IOleObject> CreateControl() {
    ComPtr<IOleObject> control;
    EXPECT_EQ(CoCreateInstance(CLSID_nydra, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&control)), S_OK);
    return control;
}

ComPtr<IOleObject> NewControl() {
    // The control is initialised with InitNew only when it exposes IPersistStreamInit; otherwise
    // it is returned without that step, after the expectation fails.
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control.As(&persist), S_OK);
    if (persist) {
        EXPECT_EQ(persist->InitNew(), S_OK);
    }
    return control;
}

ComPtr<IDispatch> DispatchOf(IUnknown* control) {
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&dispatch)), S_OK);
    return dispatch;
}

// --- The container --------------------------------------------------------------------------

namespace {

constexpr wchar_t kContainerClass[] = L"nydraX1.TestContainer";

void RegisterContainerClass() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    // A class already registered by an earlier Create is reused, so repeated containers in one
    // process do not register it twice.
    if (GetClassInfoExW(GetModuleHandleW(nullptr), kContainerClass, &window_class)) return;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    // A system colour index plus one is the form a class background accepts in place of a brush
    // handle.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kContainerClass;
    RegisterClassExW(&window_class);
}

}  // namespace

ComPtr<TestContainer> TestContainer::Create(const RECT& place) {
    RegisterContainerClass();
    ComPtr<TestContainer> container = Adopt(new TestContainer(place));
    // A bordered popup: Wine leaves it to no window manager, so that it goes without waiting.
    container->window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kContainerClass, L"nydra test container",
                                         WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 40, 40, 640, 480, nullptr, nullptr,
                                         GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(container->window_, nullptr);
    ShowWindow(container->window_, SW_SHOWNOACTIVATE);
    UpdateWindow(container->window_);
    return container;
}

TestContainer::~TestContainer() {
    if (window_) DestroyWindow(window_);
}

STDMETHODIMP_(ULONG) TestContainer::Release() {
    // The count is kept in a local because after delete the member can no longer be read.
    const ULONG refs = --refs_;
    if (refs == 0) delete this;
    return refs;
}

HRESULT TestContainer::Embed(IOleObject* control, LONG verb) {
    control_ = control;
    // The client site is set before SetExtent and DoVerb, because activation asks this site for
    // its window and context.
    HRESULT hr = control->SetClientSite(this);
    if (FAILED(hr)) return hr;
    // The extent in HIMETRIC of the place in pixels, at the screen's resolution.
    HDC screen = GetDC(nullptr);
    // HIMETRIC counts 2540 units per inch, so 200 pixels at 96 dpi gives MulDiv(200, 2540, 96) =
    // 5292 after rounding.
    SIZEL extent = {MulDiv(place_.right - place_.left, 2540, GetDeviceCaps(screen, LOGPIXELSX)),
                    MulDiv(place_.bottom - place_.top, 2540, GetDeviceCaps(screen, LOGPIXELSY))};
    ReleaseDC(nullptr, screen);
    hr = control->SetExtent(DVASPECT_CONTENT, &extent);
    if (FAILED(hr)) return hr;
    return control->DoVerb(verb, nullptr, this, 0, window_, &place_);
}

void TestContainer::Remove(IOleObject* control) {
    // Close runs while the site is still attached, so the control can still call back into the
    // container while it closes.
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(control->SetClientSite(nullptr), S_OK);
    control_ = nullptr;
}

STDMETHODIMP TestContainer::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // IUnknown answers through IOleClientSite, so every query for IUnknown returns the same
    // pointer.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(this);
    else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceSite))
        *object = static_cast<IOleInPlaceSite*>(this);
    else if (IsEqualIID(iid, IID_IOleInPlaceUIWindow) || IsEqualIID(iid, IID_IOleInPlaceFrame))
        *object = static_cast<IOleInPlaceFrame*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP TestContainer::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    // The out-parameter is cleared before the call is reported, so a caller never reads an
    // uninitialised moniker.
    if (moniker) *moniker = nullptr;
    return Unexpected("GetMoniker");
}

STDMETHODIMP TestContainer::GetContainer(IOleContainer** container) {
    if (container) *container = nullptr;
    calls_.push_back("GetContainer");
    return E_NOINTERFACE;
}

STDMETHODIMP TestContainer::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    calls_.push_back("GetWindow");
    *window = window_;
    return S_OK;
}

STDMETHODIMP TestContainer::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    calls_.push_back("GetWindowContext");
    if (!frame || !document || !position || !clip || !info) {
        ADD_FAILURE() << "GetWindowContext without its out-parameters";
        return E_POINTER;
    }
    *frame = this;
    AddRef();
    *document = nullptr;
    *position = place_;
    // The clip member shadows the parameter; while the member is an empty rect, the window's
    // client area serves as the clip.
    if (IsRectEmpty(&this->clip))
        GetClientRect(window_, clip);
    else
        *clip = this->clip;
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

// The control asks for another place: the container grants it and tells the control, as forms do.
STDMETHODIMP TestContainer::OnPosRectChange(LPCRECT position) {
    calls_.push_back("OnPosRectChange");
    if (!position) return E_POINTER;
    // Each requested rect is kept in order, whether or not it is granted.
    requested_places_.push_back(*position);
    // With a hook set, the hook alone decides, and place_ and the control's rects stay as they
    // were.
    if (on_pos_rect_change) {
        on_pos_rect_change(*position);
        return S_OK;
    }
    place_ = *position;
    ComPtr<IOleInPlaceObject> in_place;
    if (control_ && SUCCEEDED(control_->QueryInterface(IID_PPV_ARGS(&in_place)))) {
        // The granted rect is passed as both position and clip.
        EXPECT_EQ(in_place->SetObjectRects(&place_, &place_), S_OK);
    }
    return S_OK;
}

STDMETHODIMP TestContainer::SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) {
    calls_.push_back(object ? "SetActiveObject" : "SetActiveObject(null)");
    // A null object clears the active object and is recorded under its own name.
    active_object_ = object;
    if (on_set_active_object) on_set_active_object(object);
    return S_OK;
}

STDMETHODIMP TestContainer::OnUIDeactivate(BOOL) {
    calls_.push_back("OnUIDeactivate");
    if (on_ui_deactivate) on_ui_deactivate();
    return S_OK;
}

// --- Property bags --------------------------------------------------------------------------

std::vector<std::wstring> MemoryBag::KeysAndTypes() const {
    std::vector<std::wstring> keys;
    for (const auto& entry : entries) {
        const std::wstring shown = Show(entry.second);
        // Each entry appears as its key and the text Show gives before its first colon; text
        // without a colon appears whole.
        keys.push_back(entry.first + L":" + shown.substr(0, shown.find(L':')));
    }
    return keys;
}

const Variant* MemoryBag::Find(const wchar_t* key) const {
    for (const auto& entry : entries) {
        // The match ignores case and the first entry wins, so when Write has appended duplicate
        // keys, Read sees the oldest value.
        if (_wcsicmp(entry.first.c_str(), key) == 0) return &entry.second;
    }
    return nullptr;
}

STDMETHODIMP MemoryBag::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPropertyBag)) return E_NOINTERFACE;
    *object = static_cast<IPropertyBag*>(this);
    AddRef();
    return S_OK;
}

STDMETHODIMP MemoryBag::Read(LPCOLESTR key, VARIANT* value, IErrorLog*) {
    if (!key || !value) return E_POINTER;
    const Variant* stored = Find(key);
    if (!stored) return E_INVALIDARG;
    const VARTYPE wanted = V_VT(value);
    VariantInit(value);
    // VT_EMPTY on entry asks for the stored type unchanged; any other type asks for a conversion,
    // whose failure is returned.
    if (wanted == VT_EMPTY) return VariantCopy(value, const_cast<Variant*>(stored));
    return VariantChangeType(value, const_cast<Variant*>(stored), 0, wanted);
}

STDMETHODIMP MemoryBag::Write(LPCOLESTR key, VARIANT* value) {
    if (!key || !value) return E_POINTER;
    // The refused key stores nothing and returns the configured refusal.
    if (!refuse_key.empty() && refuse_key == key) return refusal;
    Variant copy;
    const HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) return hr;
    // Entries are appended, never replaced.
    entries.emplace_back(key, std::move(copy));
    return S_OK;
}

Variant I2(short value) {
    Variant v;
    V_VT(&v) = VT_I2;
    V_I2(&v) = value;
    return v;
}

Variant I4(long value) { return Variant(value); }

Variant R4Bits(DWORD bits) {
    Variant v;
    V_VT(&v) = VT_R4;
    // The bits become the float's raw pattern without conversion, so a test can build any R4 value
    // exactly.
    std::memcpy(&V_R4(&v), &bits, sizeof bits);
    return v;
}

Variant Text(const std::wstring& text) { return Variant::Text(text); }

std::wstring Padded(const std::wstring& start, size_t length, wchar_t fill) {
    std::wstring text = start;
    // resize pads with fill up to length, and cuts start down when start is longer.
    text.resize(length, fill);
    return text;
}

// --- Sinks ----------------------------------------------------------------------------------

STDMETHODIMP TimerSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
    if (id != kDispidTimerNydra) return DISP_E_MEMBERNOTFOUND;
    const ComPtr<TimerSink> self(this);  // on_timer may release the control, which lets us go
    ++events;
    if (on_timer) on_timer();
    return S_OK;
}

DWORD Connect(IUnknown* control, REFIID iid, IUnknown* sink) {
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&container)), S_OK);
    // A zero cookie signals that no connection was made, whether the container or the point was
    // missing.
    if (!container) return 0;
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
    DWORD cookie = 0;
    if (point) {
        EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
    }
    return cookie;
}

// --- The stand-in driver's journal ----------------------------------------------------------

namespace {

// Names the journal before any test runs (the driver reads NYDRA_SIM_LOG at its first call).
class JournalEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // A journal left by an earlier run with this process id is deleted first, so counts start
        // from nothing.
        DeleteFileW(JournalPath().c_str());
        ASSERT_TRUE(SetEnvironmentVariableW(L"NYDRA_SIM_LOG", JournalPath().c_str()));
    }
};

::testing::Environment* const kJournalEnvironment = ::testing::AddGlobalTestEnvironment(new JournalEnvironment);

}  // namespace

std::wstring JournalPath() {
    static const std::wstring path = [] {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        // The process id in the name keeps processes that run at the same time apart, and the
        // static computes it once.
        return std::wstring(folder) + L"nydra_embedding_" + std::to_wstring(GetCurrentProcessId()) + L".journal";
    }();
    return path;
}

int JournalCount(const char* name) {
    // The wide sharing flags let the file be read while the writer still holds it open.
    const HANDLE file = CreateFileW(JournalPath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A journal not yet written counts as zero calls.
    if (file == INVALID_HANDLE_VALUE) return 0;
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    // Only lines that begin with the name followed by an opening parenthesis count, so "Open"
    // matches "Open(1)" but not "OpenEx(1)".
    const std::string start = std::string(name) + "(";
    int count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, start.size(), start) == 0) ++count;
    }
    return count;
}

// --- Process resources ----------------------------------------------------------------------

long LiveGdiObjects() {
    // The brushes are held until the loop ends, so each new one takes a fresh handle.
    constexpr int kProbes = 5000;
    std::vector<HBRUSH> probes;
    long highest = 0;
    for (int i = 0; i < kProbes; ++i) {
        const HBRUSH brush = CreateSolidBrush(RGB(i & 0xFF, 0, 0));
        if (!brush) break;
        probes.push_back(brush);
        // Only the low 16 bits of each handle are compared, and the highest seen minus the probe
        // count is returned: a highest of 5120 after 5000 probes gives 120.
        highest = std::max<long>(highest, LOWORD(reinterpret_cast<ULONG_PTR>(brush)));
    }
    for (HBRUSH brush : probes) DeleteObject(brush);
    return highest - kProbes;
}

long LiveKernelHandles() {
    constexpr int kProbes = 2000;
    std::vector<HANDLE> probes;
    long highest = 0;
    for (int i = 0; i < kProbes; ++i) {
        const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event) break;
        probes.push_back(event);
        // Each event handle value is divided by four before it is compared, and the highest result
        // minus the probe count is returned: a highest of 2150 after 2000 probes gives 150.
        highest = std::max<long>(highest, static_cast<long>(reinterpret_cast<ULONG_PTR>(event) / 4));
    }
    for (HANDLE event : probes) CloseHandle(event);
    return highest - kProbes;
}

}  // namespace nydra_test
