// The control in a form designer: created the short way (IQuickActivate) by a recording container,
// its enumerated properties shown by name (IPerPropertyBrowsing), its property pages
// (ISpecifyPropertyPages), its own page driven as a property frame drives it, and the page in
// the system's property frame (OleCreatePropertyFrame) under Xvfb, with a screenshot kept.
#include <gtest/gtest.h>
#include <olectl.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "embedding_support.h"
#include "property_page_resource.h"
#include "window_testing.h"

namespace nydra_test {
namespace {

// The failure Apply returns for an interval the control rejects. The same value comes back when a
// server reports only wCode 380, so both paths have to reach it.
constexpr HRESULT kInvalidPropertyValue = static_cast<HRESULT>(0x800A017C);

// Reads a property through IDispatch and renders the VARIANT with Show as type-tagged text such as
// "I4:2" or "R4:-0.1". The Get's HRESULT is dropped, so a failed read shows only as a wrong text
// in the comparison.
std::wstring Property(IDispatch* dispatch, DISPID id) { return Show(Get(dispatch, id).result); }

// Counts the live connections on the control's connection point for `iid` by walking its
// enumerator one CONNECTDATA at a time. Each returned pUnk carries a reference, so it is released
// at once or every count would leak one reference per connection.
int Connections(IUnknown* control, REFIID iid) {
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&container)), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
    ComPtr<IEnumConnections> connections;
    EXPECT_EQ(point->EnumConnections(&connections), S_OK);
    int count = 0;
    CONNECTDATA data;
    // Next returns S_OK only while it filled the one element asked for; S_FALSE at the end stops
    // the loop.
    while (connections->Next(1, &data, nullptr) == S_OK) {
        data.pUnk->Release();
        ++count;
    }
    return count;
}

// Returns Unadvise's own result, so a test can prove that a cookie handed back by QuickActivate
// names a real connection on that point.
HRESULT Unadvise(IUnknown* control, REFIID iid, DWORD cookie) {
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(control->QueryInterface(IID_PPV_ARGS(&container)), S_OK);
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
    return point->Unadvise(cookie);
}

// --- IQuickActivate -------------------------------------------------------------------------

TEST(QuickActivate, ConnectsWhatTheContainerHandsOverAndAnswersWithTheControlsStatus) {
    // The container also serves as the client site. The three sinks receive in one QACONTAINER
    // what a form would otherwise connect by separate calls.
    ComPtr<TestContainer> container = TestContainer::Create({10, 10, 229, 101});
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<IQuickActivate> quick;
    ASSERT_EQ(control.As(&quick), S_OK);
    ComPtr<ViewSink> view_sink = ViewSink::Create();
    ComPtr<NotifySink> notify_sink = NotifySink::Create();
    ComPtr<TimerSink> event_sink = TimerSink::Create();

    QACONTAINER given{};
    given.cbSize = sizeof given;
    given.pClientSite = container.Get();
    given.pAdviseSink = view_sink.Get();
    given.pPropertyNotifySink = notify_sink.Get();
    given.pUnkEventSink = event_sink.Get();
    // Ambient values travel inside the structure: run mode, a back colour and the user's locale.
    given.dwAmbientFlags = QACONTAINER_USERMODE;
    given.colorBack = 0x80000005;
    given.lcid = LOCALE_USER_DEFAULT;
    // The full size asks the control to fill every member, dwPointerActivationPolicy included.
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    ASSERT_EQ(quick->QuickActivate(&given, &answer), S_OK);

    // The misc-status bits are pinned to one exact value, so any change in the control's status
    // flags shows here. The view status claims an opaque, solid background.
    EXPECT_EQ(answer.dwMiscStatus, 0x28191u);
    EXPECT_EQ(answer.dwViewStatus, static_cast<DWORD>(VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND));
    // Nonzero cookies show that both the event and the property-notify connections were made
    // inside QuickActivate; the end of the test unadvises them.
    EXPECT_NE(answer.dwEventCookie, 0u);
    EXPECT_NE(answer.dwPropNotifyCookie, 0u);
    EXPECT_EQ(answer.dwPointerActivationPolicy, 0u);
    ComPtr<IOleClientSite> site;
    EXPECT_EQ(control->GetClientSite(&site), S_OK);
    EXPECT_EQ(site.Get(), static_cast<IOleClientSite*>(container.Get()));
    ComPtr<IViewObject2> view;
    ASSERT_EQ(control.As(&view), S_OK);
    // GetAdvise must report the sink from the structure and the content aspect, as if SetAdvise
    // had been called.
    DWORD aspects = 0;
    ComPtr<IAdviseSink> advised;
    EXPECT_EQ(view->GetAdvise(&aspects, nullptr, &advised), S_OK);
    EXPECT_EQ(advised.Get(), static_cast<IAdviseSink*>(view_sink.Get()));
    EXPECT_EQ(aspects, static_cast<DWORD>(DVASPECT_CONTENT));

    // The container initialises the control and sizes it through the short path too.
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control.As(&persist), S_OK);
    ASSERT_EQ(persist->InitNew(), S_OK);
    // An inch is 2540 hundredths of a millimetre and 1440 twips, so 5080 x 2540 converts exactly
    // to 2880 x 1440. The read-back must then match the values set, with no rounding.
    SIZEL extent = {5080, 2540}, read_back = {};  // whole twips: 2880 x 1440
    EXPECT_EQ(quick->SetContentExtent(&extent), S_OK);
    EXPECT_EQ(quick->GetContentExtent(&read_back), S_OK);
    EXPECT_EQ(read_back.cx, 5080);
    EXPECT_EQ(read_back.cy, 2540);
    EXPECT_GE(view_sink->view_changes, 1) << "the new size changed the face";

    // Events and notifications reach the container's sinks without an Advise of its own.
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    // Notifications from the setup are dropped, so the next check sees only what the Interval
    // assignment raises.
    notify_sink->changed.clear();  // the resize connected to the interface: "ROM"
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(50L)).hr, S_OK);
    EXPECT_EQ(notify_sink->changed, std::vector<DISPID>{kDispidInterval});
    // An interval of 50 makes the control fire events to the sink given as pUnkEventSink. The wait
    // pumps messages for at most 3000 ms until that sink has counted two.
    EXPECT_TRUE(PumpMessagesUntil([&] { return event_sink->events >= 2; }, 3000)) << "TimerNydra";
    // Back to 0, the interval a new control shows on its page, before the connections are cut.
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(0L)).hr, S_OK);

    // The cookies are those of the connections.
    EXPECT_EQ(Unadvise(control.Get(), DIID___nydra, answer.dwEventCookie), S_OK);
    EXPECT_EQ(Unadvise(control.Get(), IID_IPropertyNotifySink, answer.dwPropNotifyCookie), S_OK);
    // Close first, then the site is released, so the control drops its reference to the container
    // last.
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(control->SetClientSite(nullptr), S_OK);
}

TEST(QuickActivate, RefusesWhatItCannotUseAndLeavesNothingConnected) {
    ComPtr<IOleObject> control = CreateControl();
    ComPtr<IQuickActivate> quick;
    ASSERT_EQ(control.As(&quick), S_OK);
    QACONTAINER given{};
    given.cbSize = sizeof given;
    QACONTROL answer{};
    answer.cbSize = sizeof answer;
    // Either pointer missing is refused before anything is connected.
    EXPECT_EQ(quick->QuickActivate(nullptr, &answer), E_POINTER);
    EXPECT_EQ(quick->QuickActivate(&given, nullptr), E_POINTER);
    // A size that stops before dwPropNotifyCookie is refused. A size that stops before
    // dwPointerActivationPolicy is accepted further down, so the smallest answer taken holds both
    // cookies.
    answer.cbSize = offsetof(QACONTROL, dwPropNotifyCookie);
    EXPECT_EQ(quick->QuickActivate(&given, &answer), E_INVALIDARG) << "a control structure too small";
    answer.cbSize = sizeof answer;

    // An event sink that is none: everything set before it is undone, the site and the view sink
    // as well as the notify sink's connection.
    ComPtr<TestContainer> site = TestContainer::Create({10, 10, 229, 101});
    ComPtr<ViewSink> view_sink = ViewSink::Create();
    ComPtr<NotifySink> notify_sink = NotifySink::Create();
    // A view sink has no event interface, so the event connection, made after the site, view sink
    // and notify sink, fails. That failure must undo all three.
    ComPtr<ViewSink> not_an_event_sink = ViewSink::Create();
    given.pClientSite = site.Get();
    given.pAdviseSink = view_sink.Get();
    given.pPropertyNotifySink = notify_sink.Get();
    given.pUnkEventSink = not_an_event_sink.Get();
    EXPECT_EQ(quick->QuickActivate(&given, &answer), CONNECT_E_CANNOTCONNECT);
    // Neither point keeps a connection after the failure.
    EXPECT_EQ(Connections(control.Get(), IID_IPropertyNotifySink), 0);
    EXPECT_EQ(Connections(control.Get(), DIID___nydra), 0);
    // The answer carries no cookie for the notify connection that was undone.
    EXPECT_EQ(answer.dwPropNotifyCookie, 0u);
    ComPtr<IOleClientSite> kept_site;
    EXPECT_EQ(control->GetClientSite(&kept_site), S_OK);
    EXPECT_EQ(kept_site, nullptr) << "no site left behind";
    ComPtr<IViewObject2> view;
    ASSERT_EQ(control.As(&view), S_OK);
    ComPtr<IAdviseSink> kept_view_sink;
    EXPECT_EQ(view->GetAdvise(nullptr, nullptr, &kept_view_sink), S_OK);
    EXPECT_EQ(kept_view_sink, nullptr) << "no view sink left behind";
    // Only the test still holds the view sink; the control released the reference it took.
    EXPECT_EQ(view_sink->refs(), 1u);
    // The notify sink stays in the structure, so the next call connects it again and returns a
    // fresh cookie.
    given.pClientSite = nullptr;
    given.pAdviseSink = nullptr;
    given.pUnkEventSink = nullptr;

    // The older, shorter control structure (without dwPointerActivationPolicy): answered as far
    // as it goes, and not beyond.
    struct {
        // A guard word follows the answer, so a write past the caller's cbSize lands in memory the
        // test owns.
        QACONTROL answer;
        DWORD guard;
    } older_answer;
    // Every byte starts as 0xAB, so any member the control leaves alone reads 0xABABABAB.
    std::memset(&older_answer, 0xAB, sizeof older_answer);
    // The older layout ends just before dwPointerActivationPolicy.
    older_answer.answer.cbSize = offsetof(QACONTROL, dwPointerActivationPolicy);
    ASSERT_EQ(quick->QuickActivate(&given, &older_answer.answer), S_OK);
    EXPECT_EQ(older_answer.answer.dwMiscStatus, 0x28191u);
    EXPECT_NE(older_answer.answer.dwPropNotifyCookie, 0u);
    EXPECT_EQ(older_answer.answer.dwPointerActivationPolicy, 0xABABABABu) << "beyond the caller's size";
    // The connection is removed, so the count of 1 below can come only from the next call.
    EXPECT_EQ(Unadvise(control.Get(), IID_IPropertyNotifySink, older_answer.answer.dwPropNotifyCookie), S_OK);

    // An older, shorter container structure: the members it has are taken.
    QACONTAINER older{};
    // A structure that ends before pFont. Its only member set is the notify sink, which must still
    // be connected.
    older.cbSize = offsetof(QACONTAINER, pFont);
    older.pPropertyNotifySink = notify_sink.Get();
    EXPECT_EQ(quick->QuickActivate(&older, &answer), S_OK);
    EXPECT_EQ(Connections(control.Get(), IID_IPropertyNotifySink), 1);
}

// --- IPerPropertyBrowsing -------------------------------------------------------------------

std::wstring DisplayString(IPerPropertyBrowsing* browsing, DISPID id) {
    // Returns "failed" on an error or a null string, so a comparison fails visibly. SysFreeString
    // accepts null.
    BSTR text = nullptr;
    const HRESULT hr = browsing->GetDisplayString(id, &text);
    std::wstring shown = SUCCEEDED(hr) && text ? std::wstring(text) : L"failed";
    SysFreeString(text);
    return shown;
}

// The predefined strings as "name=cookie" items.
std::vector<std::wstring> PredefinedStrings(IPerPropertyBrowsing* browsing, DISPID id) {
    // The caller owns each string and both counted arrays; all are freed with CoTaskMemFree after
    // being copied into "name=cookie" items.
    CALPOLESTR names{};
    CADWORD cookies{};
    std::vector<std::wstring> items;
    EXPECT_EQ(browsing->GetPredefinedStrings(id, &names, &cookies), S_OK);
    // The loop trusts the names count, so both arrays must have the same length.
    EXPECT_EQ(names.cElems, cookies.cElems);
    for (ULONG i = 0; i < names.cElems; ++i) {
        items.push_back(std::wstring(names.pElems[i]) + L"=" + std::to_wstring(cookies.pElems[i]));
        CoTaskMemFree(names.pElems[i]);
    }
    CoTaskMemFree(names.pElems);
    CoTaskMemFree(cookies.pElems);
    return items;
}

TEST(PropertyBrowsing, ShowsChannelAndRangeByTheNamesOfTheirConstants) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(control.As(&browsing), S_OK);
    EXPECT_EQ(DisplayString(browsing.Get(), kDispidVoie), L"EA0");
    EXPECT_EQ(DisplayString(browsing.Get(), kDispidCalibre), L"c5v");
    // The display string follows the current value: 16 is the cookie the list below gives to EB.
    ASSERT_EQ(Let(DispatchOf(control.Get()).Get(), kDispidVoie, Variant(16L)).hr, S_OK);
    EXPECT_EQ(DisplayString(browsing.Get(), kDispidVoie), L"EB");

    // The cookies equal the property values, so GetPredefinedValue turns cookie 17 (EF0) into
    // I4:17 and cookie 4 (c500mV) into I4:4.
    EXPECT_EQ(PredefinedStrings(browsing.Get(), kDispidVoie),
              (std::vector<std::wstring>{L"EA0=0",   L"EA1=1",   L"EA2=2",   L"EA3=3",   L"EA4=4",   L"EA5=5",
                                         L"EA6=6",   L"EA7=7",   L"EA8=8",   L"EA9=9",   L"EA10=10", L"EA11=11",
                                         L"EAD0=12", L"EAD1=13", L"EAD2=14", L"EAD3=15", L"EB=16",   L"EF0=17",
                                         L"EF1=18",  L"EF2=19",  L"EF3=20"}));
    EXPECT_EQ(PredefinedStrings(browsing.Get(), kDispidCalibre),
              (std::vector<std::wstring>{L"c10v=0", L"c5v=1", L"c2V=2", L"c1V=3", L"c500mV=4", L"c200mV=5",
                                         L"c100mV=6"}));

    Variant value;
    EXPECT_EQ(browsing->GetPredefinedValue(kDispidVoie, 17, &value), S_OK);
    EXPECT_EQ(Show(value), L"I4:17");
    EXPECT_EQ(browsing->GetPredefinedValue(kDispidCalibre, 4, &value), S_OK);
    EXPECT_EQ(Show(value), L"I4:4");
    // The range constants take cookies 0 to 6, so 7 names none and leaves no value.
    EXPECT_EQ(browsing->GetPredefinedValue(kDispidCalibre, 7, &value), E_INVALIDARG) << "no such constant";
    EXPECT_EQ(V_VT(&value), VT_EMPTY);
}

TEST(PropertyBrowsing, OtherPropertiesHaveNoNamesAndEachEditedPropertyItsPage) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IPerPropertyBrowsing> browsing;
    ASSERT_EQ(control.As(&browsing), S_OK);
    BSTR text = nullptr;
    // Properties without constants refuse all three calls, and the out parameters stay empty.
    EXPECT_EQ(browsing->GetDisplayString(kDispidInterval, &text), E_NOTIMPL);
    EXPECT_EQ(text, nullptr);
    CALPOLESTR names{};
    CADWORD cookies{};
    EXPECT_EQ(browsing->GetPredefinedStrings(kDispidBackColor, &names, &cookies), E_NOTIMPL);
    EXPECT_EQ(names.cElems, 0u);
    Variant value;
    EXPECT_EQ(browsing->GetPredefinedValue(kDispidInterval, 0, &value), E_NOTIMPL);

    const struct {
        DISPID id;
        HRESULT hr;
        CLSID page;
    } pages[] = {{kDispidVoie, S_OK, CLSID_nydraPropertyPage},
                 {kDispidCalibre, S_OK, CLSID_nydraPropertyPage},
                 {kDispidInterval, S_OK, CLSID_nydraPropertyPage},
                 {kDispidBackColor, S_OK, kStockColorPageClsid},
                 {kDispidTemps, PERPROP_E_NOPAGEAVAILABLE, CLSID_NULL}};
    for (const auto& row : pages) {
        SCOPED_TRACE(row.id);
        // The page starts as another CLSID, so every row proves that the call wrote its answer,
        // including CLSID_NULL when no page is available.
        CLSID page = CLSID_nydra;
        EXPECT_EQ(browsing->MapPropertyToPage(row.id, &page), row.hr);
        EXPECT_TRUE(IsEqualCLSID(page, row.page));
    }
}

// GetPages lists the control's own page first and the stock colour page second. The caller frees
// the array.
TEST(PropertyPages, TheControlsOwnPageThenTheStockColourPage) {
    ComPtr<IOleObject> control = NewControl();
    ComPtr<ISpecifyPropertyPages> specify;
    ASSERT_EQ(control.As(&specify), S_OK);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    ASSERT_EQ(pages.cElems, 2u);
    EXPECT_TRUE(IsEqualCLSID(pages.pElems[0], CLSID_nydraPropertyPage));
    EXPECT_TRUE(IsEqualCLSID(pages.pElems[1], kStockColorPageClsid));
    CoTaskMemFree(pages.pElems);
}

// --- The control's own page, driven as a property frame drives it ---------------------------

// A property page site that records the page's status changes.
class PageSite final : public TestSink<IPropertyPageSite> {
public:
    static ComPtr<PageSite> Create() { return Adopt(new PageSite); }
    // Each status the page reports, in order. Tests check the last one or scan them all.
    std::vector<DWORD> statuses;

    STDMETHODIMP OnStatusChange(DWORD flags) override {
        statuses.push_back(flags);
        return S_OK;
    }
    STDMETHODIMP GetLocaleID(LCID* locale) override {
        *locale = LOCALE_USER_DEFAULT;
        return S_OK;
    }
    // No page container. The out parameter is cleared before the failure.
    STDMETHODIMP GetPageContainer(IUnknown** container) override {
        *container = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE: the site handles no keystroke of the page's.
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

private:
    PageSite() : TestSink(1) {}
    // The site answers only IPropertyPageSite.
    bool Answers(REFIID iid) const override { return IsEqualIID(iid, IID_IPropertyPageSite); }
};

// Returns null after a failed expectation, so callers assert on it before use.
ComPtr<IPropertyPage> CreatePage() {
    ComPtr<IPropertyPage> page;
    EXPECT_EQ(CoCreateInstance(CLSID_nydraPropertyPage, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&page)), S_OK);
    return page;
}

// Picks the first descendant that holds the channel list; returning FALSE stops the enumeration
// there.
BOOL CALLBACK FindPageDialog(HWND child, LPARAM found) {
    if (!GetDlgItem(child, IDC_PAGE_VOIE)) return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The page's dialog: the child of `parent` that holds the channel list.
HWND PageDialog(HWND parent) {
    HWND found = nullptr;
    // `found` stays null when no dialog holds the list, as after Deactivate.
    EnumChildWindows(parent, FindPageDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Text longer than 127 characters is cut.
std::wstring ItemText(HWND dialog, int id) {
    wchar_t text[128] = L"";
    GetDlgItemTextW(dialog, id, text, 128);
    return text;
}

// Chooses a name in a list as a user does: the selection, then the notification.
void Choose(HWND dialog, int id, const wchar_t* name) {
    // CB_FINDSTRINGEXACT from -1 searches the whole list. The notification is sent by hand because
    // CB_SETCURSEL does not send CBN_SELCHANGE.
    const HWND list = GetDlgItem(dialog, id);
    const LRESULT index = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_NE(index, CB_ERR) << name;
    SendMessageW(list, CB_SETCURSEL, index, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Type(HWND dialog, int id, const wchar_t* text) {
    // EN_CHANGE is sent explicitly, so the page sees the edit whether or not setting the text
    // raised it.
    SetDlgItemTextW(dialog, id, text);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST(PropertyPage, ShowsTheControlsValuesAndAppliesThemAsAHostsAssignments) {
    // The page is created as a child of this container's window.
    ComPtr<TestContainer> frame = TestContainer::Create({0, 0, 10, 10});  // its window holds the page
    ComPtr<IOleObject> control = NewControl();
    ComPtr<NotifySink> notify = NotifySink::Create();
    // The sink records every notification the page's Apply causes.
    ASSERT_NE(Connect(control.Get(), IID_IPropertyNotifySink, notify.Get()), 0u);
    ComPtr<IPropertyPage> page = CreatePage();
    ASSERT_NE(page, nullptr);
    ComPtr<PageSite> site = PageSite::Create();
    ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
    IUnknown* objects[] = {control.Get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);

    PROPPAGEINFO info{};
    // The title comes back in memory the caller frees.
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    EXPECT_STREQ(info.pszTitle, L"nydra");
    EXPECT_GT(info.size.cx, 100);
    EXPECT_GT(info.size.cy, 50);
    CoTaskMemFree(info.pszTitle);
    const RECT place = {5, 5, 5 + info.size.cx, 5 + info.size.cy};
    ASSERT_EQ(page->Activate(frame->window(), &place, TRUE), S_OK);
    EXPECT_EQ(page->Show(SW_SHOW), S_OK);
    const HWND dialog = PageDialog(frame->window());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_VOIE), L"EA0");
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_CALIBRE), L"c5v");
    EXPECT_EQ(ItemText(dialog, IDC_PAGE_INTERVAL), L"0");
    // A freshly shown page holds no change.
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    Choose(dialog, IDC_PAGE_VOIE, L"EA2");
    Type(dialog, IDC_PAGE_INTERVAL, L"500");
    // One choice and one typed value make the page dirty, and the site's last status says so.
    EXPECT_EQ(page->IsPageDirty(), S_OK);
    ASSERT_FALSE(site->statuses.empty());
    EXPECT_EQ(site->statuses.back(), static_cast<DWORD>(PROPPAGESTATUS_DIRTY));
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control.As(&persist), S_OK);
    // The page keeps its changes until Apply; the control has not seen them yet.
    EXPECT_EQ(persist->IsDirty(), S_FALSE) << "nothing applied yet";

    EXPECT_EQ(page->Apply(), S_OK);
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    EXPECT_EQ(Property(dispatch.Get(), kDispidVoie), L"I4:2");
    EXPECT_EQ(Property(dispatch.Get(), kDispidInterval), L"I4:500");
    // The whole sequence is pinned, so a change in the order the page assigns, or in what those
    // assignments notify, fails here.
    EXPECT_EQ(notify->changed, (std::vector<DISPID>{kDispidInterval, kDispidVoie, kDispidValeur, kDispidTemps}))
        << "the notifications of a host's own assignments";
    EXPECT_EQ(persist->IsDirty(), S_OK);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE);

    // Invalid intervals: the control's own message, and nothing applied (not the channel either).
    const struct {
        const wchar_t* typed;
        HRESULT hr;
        const wchar_t* message;
    } invalid[] = {{L"-5", kInvalidPropertyValue, L"Invalid property value"},
                   {L"99999999999", DISP_E_OVERFLOW, L"Overflow"},
                   {L"vite", DISP_E_TYPEMISMATCH, L"Type mismatch"}};
    for (const auto& row : invalid) {
        // The typed strings are ASCII, so copying them character by character into a narrow string
        // keeps them readable.
        SCOPED_TRACE(testing::Message() << "typed " << std::string(row.typed, row.typed + wcslen(row.typed)));
        notify->changed.clear();
        // A channel change rides along with each bad interval to prove that Apply assigns all or
        // nothing.
        Choose(dialog, IDC_PAGE_VOIE, L"EA3");
        Type(dialog, IDC_PAGE_INTERVAL, row.typed);
        EXPECT_EQ(page->Apply(), row.hr);
        EXPECT_EQ(ItemText(dialog, IDC_PAGE_MESSAGE), row.message);
        EXPECT_EQ(Property(dispatch.Get(), kDispidVoie), L"I4:2");
        EXPECT_EQ(Property(dispatch.Get(), kDispidInterval), L"I4:500");
        EXPECT_TRUE(notify->changed.empty());
        EXPECT_EQ(page->IsPageDirty(), S_OK) << "still to be applied";
    }
    // Reset through the control itself; the page still holds the rejected input.
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(0L)).hr, S_OK);

    // Deactivate destroys the dialog; clearing the objects and then the site releases the control
    // and the recorder.
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(PageDialog(frame->window()), nullptr);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
}

// On a KRV the channel's assignment calibrates with the range in force: the page assigns the
// range first, so that a change of both gives the new range's bounds. Run with model 3.
TEST(PropertyPageOnKrv, ChangingChannelAndRangeTogetherCalibratesWithTheNewRange) {
    ComPtr<TestContainer> frame = TestContainer::Create({0, 0, 10, 10});
    ComPtr<IOleObject> control = NewControl();
    ComPtr<IDispatch> dispatch = DispatchOf(control.Get());
    // This first reading connects the control, as the first reading on a form does.
    ASSERT_EQ(Get(dispatch.Get(), kDispidValeur).hr, S_OK);  // connects, as the first reading on a form
    ASSERT_EQ(Property(dispatch.Get(), kDispidTypeNydra), L"I4:3") << "run with NYDRA_SIM=model=3";
    // CalMax is 5 under the starting range c5v.
    ASSERT_EQ(Property(dispatch.Get(), kDispidCalMax), L"R4:5");
    ComPtr<IPropertyPage> page = CreatePage();
    ASSERT_NE(page, nullptr);
    IUnknown* objects[] = {control.Get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT place = {0, 0, 400, 200};
    ASSERT_EQ(page->Activate(frame->window(), &place, TRUE), S_OK);
    const HWND dialog = PageDialog(frame->window());
    ASSERT_NE(dialog, nullptr);

    const struct {
        const wchar_t* voie;
        const wchar_t* calibre;
        const wchar_t* cal_min;
        const wchar_t* cal_max;
    } changes[] = {{L"EA1", L"c100mV", L"R4:-0.1", L"R4:0.1"},
                   {L"EA3", L"c10v", L"R4:-10", L"R4:10"},
                   {L"EA0", L"c200mV", L"R4:-0.2", L"R4:0.2"}};
    for (const auto& change : changes) {
        SCOPED_TRACE(testing::Message() << "to " << std::wstring(change.voie) << "/" << std::wstring(change.calibre));
        // Both choices are pending when one Apply assigns them together.
        Choose(dialog, IDC_PAGE_VOIE, change.voie);
        Choose(dialog, IDC_PAGE_CALIBRE, change.calibre);
        ASSERT_EQ(page->Apply(), S_OK);
        // After Apply the dialog still shows the choices, not values read back in another form.
        EXPECT_EQ(ItemText(dialog, IDC_PAGE_VOIE), change.voie);
        EXPECT_EQ(ItemText(dialog, IDC_PAGE_CALIBRE), change.calibre);
        EXPECT_EQ(Property(dispatch.Get(), kDispidCalMin), change.cal_min);
        EXPECT_EQ(Property(dispatch.Get(), kDispidCalMax), change.cal_max);
    }
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
}

TEST(PropertyPage, RefusesObjectsThatAreNotControls) {
    ComPtr<IPropertyPage> page = CreatePage();
    ASSERT_NE(page, nullptr);
    ComPtr<ViewSink> not_a_control = ViewSink::Create();
    IUnknown* objects[] = {not_a_control.Get()};
    // An object that is not a control is refused whole, and a null array with a count of 1 is
    // refused as well.
    EXPECT_EQ(page->SetObjects(1, objects), E_NOINTERFACE);
    EXPECT_EQ(page->SetObjects(1, nullptr), E_POINTER);
    // The page kept no reference to the refused object.
    EXPECT_EQ(not_a_control->refs(), 1u);
}

// A server that answers every assignment with DISP_E_EXCEPTION, its EXCEPINFO filled by `answer`,
// and every read with 0.
class RefusingServer final : public TestSink<IDispatch> {
public:
    static ComPtr<RefusingServer> Create() { return Adopt(new RefusingServer); }
    // Invoke calls this whenever the caller passes an EXCEPINFO, so it must be set before the
    // first assignment.
    void (*answer)(EXCEPINFO*) = nullptr;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO* exception,
                        UINT*) override {
        // Every read of any DISPID succeeds with 0, so the page can load values; only assignments
        // fail.
        if (flags & DISPATCH_PROPERTYGET) {
            V_VT(result) = VT_I4;
            V_I4(result) = 0;
            return S_OK;
        }
        // The description is filled only when the caller gave room for it; the failure is returned
        // either way.
        if (exception) answer(exception);
        return DISP_E_EXCEPTION;
    }

private:
    RefusingServer() : TestSink(1) {}
    bool Answers(REFIID iid) const override { return IsEqualIID(iid, IID_IDispatch); }
};

// The receiver calls this later to complete the EXCEPINFO. The row that uses it expects
// E_ACCESSDENIED and this text, so the page must call it before reading scode.
HRESULT __stdcall FillInRefusal(EXCEPINFO* exception) {
    exception->scode = E_ACCESSDENIED;
    exception->bstrDescription = SysAllocString(L"Valeur refus\u00E9e par le serveur");
    return S_OK;
}

// Whatever way a server describes its exception (scode, only wCode, a deferred fill-in, or
// nothing), the page shows a failure, with that failure's own text, and keeps the change to apply.
TEST(PropertyPage, AnExceptionIsAlwaysAFailureWithItsOwnText) {
    ComPtr<TestContainer> frame = TestContainer::Create({0, 0, 10, 10});
    ComPtr<RefusingServer> server = RefusingServer::Create();
    ComPtr<IPropertyPage> page = CreatePage();
    ASSERT_NE(page, nullptr);
    ComPtr<PageSite> site = PageSite::Create();
    ASSERT_EQ(page->SetPageSite(site.Get()), S_OK);
    IUnknown* objects[] = {server.Get()};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT place = {0, 0, 400, 200};
    ASSERT_EQ(page->Activate(frame->window(), &place, TRUE), S_OK);
    const HWND dialog = PageDialog(frame->window());
    ASSERT_NE(dialog, nullptr);

    const struct {
        const char* name;
        void (*answer)(EXCEPINFO*);
        HRESULT hr;
        const wchar_t* message;  // nullptr: the system's text, whatever it is, but some text
    } cases[] = {
        {"scode and description",
         [](EXCEPINFO* e) {
             // A given scode is returned as it is.
             e->scode = static_cast<HRESULT>(0x800A017C);
             e->bstrDescription = SysAllocString(L"Invalid property value");
         },
         static_cast<HRESULT>(0x800A017C), L"Invalid property value"},
        {"only wCode, with a description",
         [](EXCEPINFO* e) {
             // With only wCode, the expected result puts the code in the low word: 380 is 0x17C,
             // giving 0x800A017C, and 6 gives 0x800A0006 with a generated "Erreur 6".
             e->wCode = 380;
             e->bstrDescription = SysAllocString(L"Valeur de propri\u00E9t\u00E9 incorrecte");
         },
         static_cast<HRESULT>(0x800A017C), L"Valeur de propri\u00E9t\u00E9 incorrecte"},
        {"only wCode", [](EXCEPINFO* e) { e->wCode = 6; }, static_cast<HRESULT>(0x800A0006), L"Erreur 6"},
        {"a deferred fill-in", [](EXCEPINFO* e) { e->pfnDeferredFillIn = FillInRefusal; }, E_ACCESSDENIED,
         L"Valeur refus\u00E9e par le serveur"},
        {"nothing at all", [](EXCEPINFO*) {}, E_FAIL, nullptr},
    };
    // The last row gives nothing at all: the expected failure is E_FAIL, with whatever text the
    // system has for it.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        server->answer = row.answer;
        // Typing again each round gives the page an interval to assign.
        Type(dialog, IDC_PAGE_INTERVAL, L"5");
        // Only the statuses raised by this Apply are checked.
        site->statuses.clear();
        EXPECT_EQ(page->Apply(), row.hr);
        const std::wstring shown = ItemText(dialog, IDC_PAGE_MESSAGE);
        if (row.message) {
            EXPECT_EQ(shown, row.message);
        } else {
            EXPECT_FALSE(shown.empty()) << "a failure says something";
        }
        EXPECT_EQ(page->IsPageDirty(), S_OK) << "still to be applied";
        for (DWORD status : site->statuses) EXPECT_NE(status, static_cast<DWORD>(PROPPAGESTATUS_CLEAN));
    }
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    EXPECT_EQ(page->SetPageSite(nullptr), S_OK);
}

// --- The page in the system's property frame -------------------------------------------------

// What the test saw of the frame, from a timer that runs inside the frame's modal loop.
struct FrameVisit {
    // Timer calls so far; the 50th without a frame gives up.
    int ticks = 0;
    HWND sheet = nullptr;
    std::wstring voie, calibre, interval;
    // -1 until the tab control is read, and also when the frame has none.
    LRESULT tabs = -1;
    bool screenshot = false;
};
// A global, because a thread timer's callback receives no data of the test's. Each run resets it.
FrameVisit g_visit;

// A visible window of this thread that holds the control's page is the frame.
BOOL CALLBACK FindFrame(HWND window, LPARAM found) {
    if (!IsWindowVisible(window) || !PageDialog(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The folder for kept screenshots: NYDRA_ARTIFACTS, or the working folder.
std::wstring ArtifactsFolder() {
    // The buffer starts as "." for when the variable is absent.
    wchar_t folder[MAX_PATH] = L".";
    GetEnvironmentVariableW(L"NYDRA_ARTIFACTS", folder, MAX_PATH);
    return folder;
}

// Reads the page as the frame shows it, keeps a screenshot, chooses another channel and presses
// OK. A frame that never shows the page is cancelled after ten seconds.
void CALLBACK InspectFrame(HWND, UINT, UINT_PTR timer, DWORD) {
    ++g_visit.ticks;
    HWND sheet = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindFrame, reinterpret_cast<LPARAM>(&sheet));
    if (!sheet) {
        // 50 ticks of 200 ms give up after ten seconds.
        if (g_visit.ticks < 50) return;
        // The timer stops, and the first top-level window of the standard dialog class gets
        // WM_CLOSE so the modal frame returns.
        KillTimer(nullptr, timer);
        const HWND any = FindWindowW(L"#32770", nullptr);
        if (any) PostMessageW(any, WM_CLOSE, 0, 0);
        return;
    }
    // Stopped before the work below, so the inspection runs once even if its messages let another
    // tick through.
    KillTimer(nullptr, timer);
    g_visit.sheet = sheet;
    const HWND dialog = PageDialog(sheet);
    g_visit.voie = ItemText(dialog, IDC_PAGE_VOIE);
    g_visit.calibre = ItemText(dialog, IDC_PAGE_CALIBRE);
    g_visit.interval = ItemText(dialog, IDC_PAGE_INTERVAL);
    const HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
    g_visit.tabs = tabs ? SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0) : -1;
    // An immediate repaint of the sheet and its children, so the screenshot shows painted
    // controls.
    RedrawWindow(sheet, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    g_visit.screenshot =
        window_testing::SaveScreenshot(sheet, ArtifactsFolder() + L"\\nydra_property_frame.bmp");
    Choose(dialog, IDC_PAGE_VOIE, L"EA5");
    // Posted, not sent, so this callback returns before the frame closes and leaves its modal
    // loop.
    PostMessageW(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
}

TEST(PropertyFrame, ShowsTheControlsPageWithItsValues) {
    ComPtr<TestContainer> form = TestContainer::Create({10, 10, 229, 101});
    ComPtr<IOleObject> control = NewControl();
    ComPtr<ISpecifyPropertyPages> specify;
    ASSERT_EQ(control.As(&specify), S_OK);
    CAUUID pages{};
    ASSERT_EQ(specify->GetPages(&pages), S_OK);
    IUnknown* objects[] = {control.Get()};
    g_visit = FrameVisit{};
    // A thread timer with no window fires inside the frame's modal loop, which dispatches this
    // thread's messages.
    ASSERT_NE(SetTimer(nullptr, 0, 200, InspectFrame), 0u);
    // Blocks until the frame closes, with one object and every page GetPages listed.
    EXPECT_EQ(OleCreatePropertyFrame(form->window(), 20, 20, L"nydra1", 1, objects, pages.cElems, pages.pElems,
                                     LOCALE_USER_DEFAULT, 0, nullptr),
              S_OK);
    // The caller frees the page array once the frame has returned.
    CoTaskMemFree(pages.pElems);

    ASSERT_NE(g_visit.sheet, nullptr) << "the frame showed the control's page";
    EXPECT_EQ(g_visit.voie, L"EA0");
    EXPECT_EQ(g_visit.calibre, L"c5v");
    EXPECT_EQ(g_visit.interval, L"0");
    EXPECT_GE(g_visit.tabs, 1);
    EXPECT_TRUE(g_visit.screenshot) << "kept in " << std::string(ArtifactsFolder().begin(), ArtifactsFolder().end());
    // What the frame did with the change made on the page: a frame calls IPropertyPage::Apply on
    // OK; Wine's frame does not (and shows no page it cannot create, such as the stock colour
    // page). Recorded, not asserted: it is the frame's behaviour, not the control's.
    const std::wstring voie = Property(DispatchOf(control.Get()).Get(), kDispidVoie);
    RecordProperty("tabs", static_cast<int>(g_visit.tabs));
    RecordProperty("voie_after_ok", std::string(voie.begin(), voie.end()));
    std::printf("property frame: %d tab(s); voie after OK: %ls\n", static_cast<int>(g_visit.tabs), voie.c_str());
}

}  // namespace
}  // namespace nydra_test
