// What the tests of the control on a form share: a container of their own (a real top-level
// window with the client site, the in-place site and the frame) that records what the control
// asks of it and fails the test on anything else; a property bag in memory that records what is
// written; sinks of TimerNydra and of the property-changed notifications; the stand-in driver's
// journal; and the process's live GDI objects and kernel handles.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <oleidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace nydra_test {

// The control made by its class, as a container makes it (the server is registered).
ComPtr<IOleObject> CreateControl();

// A control made as a form makes it: created, then initialised as new.
ComPtr<IOleObject> NewControl();

// The control's view through late binding.
ComPtr<IDispatch> DispatchOf(IUnknown* control);

// --- The container --------------------------------------------------------------------------

class TestContainer final : public IOleClientSite, public IOleInPlaceSite, public IOleInPlaceFrame {
public:
    // A shown top-level window whose client area holds the control at `place` (pixels).
    static ComPtr<TestContainer> Create(const RECT& place);

    HWND window() const { return window_; }
    const RECT& place() const { return place_; }
    // The methods of the site and the frame that the control called, in order.
    const std::vector<std::string>& calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    // The rectangles that the control asked for with OnPosRectChange.
    const std::vector<RECT>& requested_places() const { return requested_places_; }
    // The object that SetActiveObject last named (not held).
    IOleInPlaceActiveObject* active_object() const { return active_object_; }

    // Containers that call back: each hook runs inside the container's method of that name.
    std::function<void()> on_ui_deactivate;
    std::function<void(IOleInPlaceActiveObject*)> on_set_active_object;
    // Answers OnPosRectChange instead of granting the place asked for.
    std::function<void(const RECT&)> on_pos_rect_change;
    // The clipping rectangle that GetWindowContext gives (the client area when empty).
    RECT clip = {};

    // Sites the control (not held beyond the call), gives it the extent of place() and runs
    // `verb`, as a form does when it loads.
    HRESULT Embed(IOleObject* control, LONG verb = OLEIVERB_INPLACEACTIVATE);
    // Takes the control off the form: deactivation, Close, no site.
    void Remove(IOleObject* control);

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return Unexpected("SaveObject"); }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override { return Record("ShowObject"); }
    STDMETHODIMP OnShowWindow(BOOL) override { return Record("OnShowWindow"); }
    STDMETHODIMP RequestNewObjectLayout() override { return Unexpected("RequestNewObjectLayout"); }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return Unexpected("ContextSensitiveHelp"); }

    // IOleInPlaceSite
    STDMETHODIMP CanInPlaceActivate() override { return Record("CanInPlaceActivate"); }
    STDMETHODIMP OnInPlaceActivate() override { return Record("OnInPlaceActivate"); }
    STDMETHODIMP OnUIActivate() override { return Record("OnUIActivate"); }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return Unexpected("Scroll"); }
    STDMETHODIMP OnUIDeactivate(BOOL) override;
    STDMETHODIMP OnInPlaceDeactivate() override { return Record("OnInPlaceDeactivate"); }
    STDMETHODIMP DiscardUndoState() override { return Unexpected("DiscardUndoState"); }
    STDMETHODIMP DeactivateAndUndo() override { return Unexpected("DeactivateAndUndo"); }
    STDMETHODIMP OnPosRectChange(LPCRECT position) override;

    // IOleInPlaceUIWindow, IOleInPlaceFrame: a frame without tools or menus.
    STDMETHODIMP GetBorder(LPRECT) override { return Unexpected("GetBorder"); }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return Unexpected("RequestBorderSpace"); }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return Unexpected("SetBorderSpace"); }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override;
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return Unexpected("InsertMenus"); }
    STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return Unexpected("SetMenu"); }
    STDMETHODIMP RemoveMenus(HMENU) override { return Unexpected("RemoveMenus"); }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return Unexpected("SetStatusText"); }
    STDMETHODIMP EnableModeless(BOOL) override { return Unexpected("EnableModeless"); }
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return Unexpected("TranslateAccelerator"); }

private:
    explicit TestContainer(const RECT& place) : place_(place) {}
    ~TestContainer();

    HRESULT Record(const char* name) {
        calls_.push_back(name);
        return S_OK;
    }
    HRESULT Unexpected(const char* name) {
        ADD_FAILURE() << "the control called the container's " << name;
        calls_.push_back(name);
        return E_NOTIMPL;
    }

    ULONG refs_ = 1;
    HWND window_ = nullptr;
    RECT place_;
    IOleObject* control_ = nullptr;  // while embedded; the test owns the control
    IOleInPlaceActiveObject* active_object_ = nullptr;
    std::vector<std::string> calls_;
    std::vector<RECT> requested_places_;
};

// A view advise sink (IAdviseSinkEx, as QuickActivate hands it over) that counts what it hears.
class ViewSink final : public TestSink<IAdviseSinkEx> {
public:
    static ComPtr<ViewSink> Create() { return Adopt(new ViewSink); }

    int view_changes = 0;
    int closes = 0;

    STDMETHODIMP_(void) OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    STDMETHODIMP_(void) OnViewChange(DWORD aspect, LONG) override {
        if (aspect == DVASPECT_CONTENT) ++view_changes;
    }
    STDMETHODIMP_(void) OnRename(IMoniker*) override {}
    STDMETHODIMP_(void) OnSave() override {}
    STDMETHODIMP_(void) OnClose() override { ++closes; }
    STDMETHODIMP_(void) OnViewStatusChange(DWORD) override {}

private:
    ViewSink() : TestSink(1) {}
    bool Answers(REFIID iid) const override {
        return IsEqualIID(iid, IID_IAdviseSink) || IsEqualIID(iid, IID_IAdviseSinkEx);
    }
};

// --- Property bags --------------------------------------------------------------------------

// A property bag in memory. Reading matches keys without regard to case and gives the value as
// stored (or converted to the type asked for); writing appends, so `entries` shows the order.
// `refuse_key` makes writing that key fail with `refusal`.
class MemoryBag final : public IPropertyBag {
public:
    static ComPtr<MemoryBag> Create() { return Adopt(new MemoryBag); }

    std::vector<std::pair<std::wstring, Variant>> entries;
    std::wstring refuse_key;
    HRESULT refusal = E_ACCESSDENIED;

    MemoryBag& Add(const wchar_t* key, Variant value) {
        entries.emplace_back(key, std::move(value));
        return *this;
    }
    // The keys as written, each with the name of its type: "voie:I4".
    std::vector<std::wstring> KeysAndTypes() const;
    const Variant* Find(const wchar_t* key) const;

    STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG refs = --refs_;
        if (refs == 0) delete this;
        return refs;
    }
    STDMETHODIMP Read(LPCOLESTR key, VARIANT* value, IErrorLog*) override;
    STDMETHODIMP Write(LPCOLESTR key, VARIANT* value) override;

private:
    MemoryBag() = default;
    ULONG refs_ = 1;
};

// Typed variants for bags.
Variant I2(short value);
Variant I4(long value);
Variant R4Bits(DWORD bits);
Variant Text(const std::wstring& text);
// A text of exactly `length` characters: `start` then `fill`.
std::wstring Padded(const std::wstring& start, size_t length, wchar_t fill = L' ');

// --- Sinks ----------------------------------------------------------------------------------

// A sink of __nydra. Its handler of TimerNydra counts, then runs on_timer.
class TimerSink final : public EventSinkBase {
public:
    static ComPtr<TimerSink> Create() { return Adopt(new TimerSink); }

    int events = 0;
    std::function<void()> on_timer;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

private:
    TimerSink() : EventSinkBase(1) {}
};

// The property-changed notifications, recorded.
class NotifySink final : public NotifySinkBase {
public:
    static ComPtr<NotifySink> Create() { return Adopt(new NotifySink); }

    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }

private:
    NotifySink() : NotifySinkBase(1) {}
};

// Connects `sink` to the control's connection point `iid`; returns the cookie (0 on failure).
DWORD Connect(IUnknown* control, REFIID iid, IUnknown* sink);

// --- The stand-in driver's journal ----------------------------------------------------------

// The journal file that this program names in NYDRA_SIM_LOG before the first driver call.
std::wstring JournalPath();
// How many calls of the driver function `name` the journal holds.
int JournalCount(const char* name);

// --- Process resources ----------------------------------------------------------------------

// Live GDI objects, from the handle values of freshly made brushes (Wine's GetGuiResources
// answers 0); live kernel handles, likewise from fresh events.
long LiveGdiObjects();
long LiveKernelHandles();

}  // namespace nydra_test
