// A 64-bit client of the control, as a 64-bit script host or office macro uses it: created by its
// ProgID with CLSCTX_ALL, which loads nydraX1_64.ocx into this process. Members late-bound by name
// and early-bound through _nydra, errors with their number and description (error info included),
// TimerNydra with its by-reference arguments and the property-changed notifications, and the
// driver's calls, which the control carries to its 32-bit driver host. The same class asked for
// out of process (CLSCTX_LOCAL_SERVER) is served by the system's DLL surrogate.
//
// The driver host (and the surrogate) loads the stand-in driver installed in syswow64. Its
// settings and journal reach it through the environment, which it inherits from this process. The
// tests named MissingDriver.* run with the driver library disabled (WINEDLLOVERRIDES=nydracomm32=d).
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

// EA0 at mid-scale, EA1 at 4096 (model 1, KRT).
constexpr wchar_t kDriverSettings[] = L"ea0=const:32768;ea1=const:4096";

std::wstring JournalPath() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + L"nydraX1_client64_journal.txt";
}

std::string Journal() {
    std::ifstream file(JournalPath().c_str(), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Before the first test starts the driver host or the surrogate.
class DriverEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        DeleteFileW(JournalPath().c_str());
        ASSERT_TRUE(SetEnvironmentVariableW(L"NYDRA_SIM", kDriverSettings));
        ASSERT_TRUE(SetEnvironmentVariableW(L"NYDRA_SIM_LOG", JournalPath().c_str()));
    }
};
::testing::Environment* const kDriverEnvironment = ::testing::AddGlobalTestEnvironment(new DriverEnvironment);

// Records the events of __nydra; the handler may assign the by-reference arguments.
class EventSink final : public EventSinkBase {
public:
    EventSink() : EventSinkBase(0) {}

    struct TimerEvent {
        VARTYPE types[3];
        long valeur;
        long tps;
        DWORD received_ms;  // this process's clock when the event arrived
    };
    std::vector<TimerEvent> timer_events;
    float assign_valgrandeur = 0;  // assigned to valgrandeur by every handler when not 0

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != kDispidTimerNydra || params->cArgs != 3) return DISP_E_MEMBERNOTFOUND;
        VARIANTARG* args = params->rgvarg;  // last first: valeur, valgrandeur, tps
        TimerEvent event{{V_VT(&args[2]), V_VT(&args[1]), V_VT(&args[0])}, 0, 0, GetTickCount()};
        if (event.types[0] == (VT_BYREF | VT_I4) && event.types[1] == (VT_BYREF | VT_R4) &&
            event.types[2] == (VT_BYREF | VT_I4)) {
            event.valeur = *V_I4REF(&args[2]);
            event.tps = *V_I4REF(&args[0]);
            if (assign_valgrandeur != 0) *V_R4REF(&args[1]) = assign_valgrandeur;
        }
        timer_events.push_back(event);
        return S_OK;
    }
};

class PropertySink final : public NotifySinkBase {
public:
    PropertySink() : NotifySinkBase(0) {}
    STDMETHODIMP OnRequestEdit(DISPID) override { return S_OK; }
};

std::vector<Variant> Args(std::initializer_list<Variant> values) { return std::vector<Variant>(values); }

ComPtr<IDispatch> CreateByProgId(DWORD context = CLSCTX_ALL) {
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK) << "the ProgID in the 64-bit view";
    EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_nydra));
    ComPtr<IDispatch> dispatch;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, context, IID_PPV_ARGS(&dispatch)), S_OK);
    return dispatch;
}

// The description of the thread's error info after an early-bound call.
std::wstring ErrorInfoDescription() {
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return L"<no error info>";
    BSTR description = nullptr;
    info->GetDescription(&description);
    const std::wstring text = description ? description : L"";
    SysFreeString(description);
    return text;
}

// An error raised by the control, as a late-bound call sees it (EXCEPINFO) and as an early-bound
// call sees it (the HRESULT and the thread's error info).
void ExpectError(const Call& late, const std::function<HRESULT()>& early, unsigned long number,
                 const std::wstring& description) {
    EXPECT_EQ(late.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(late.scode, static_cast<HRESULT>(number));
    EXPECT_EQ(late.description, description);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(early(), static_cast<HRESULT>(number));
    EXPECT_EQ(ErrorInfoDescription(), description);
}

class InProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch_ = CreateByProgId();
        ASSERT_NE(dispatch_, nullptr);
    }

    ComPtr<IConnectionPoint> Point(REFIID iid) {
        ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(dispatch_.As(&container), S_OK);
        ComPtr<IConnectionPoint> point;
        if (container) {
            EXPECT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
        }
        return point;
    }

    ComPtr<IDispatch> dispatch_;
};

TEST_F(InProcess, CreatesTheControlInThisProcess) {
    EXPECT_NE(GetModuleHandleW(L"nydraX1_64.ocx"), nullptr) << "nydraX1_64.ocx loaded into this 64-bit process";
    EXPECT_EQ(GetModuleHandleW(L"nydraX1.ocx"), nullptr);
    ComPtr<IClientSecurity> proxy;
    EXPECT_EQ(dispatch_.As(&proxy), E_NOINTERFACE) << "the object itself, not a proxy";
    ComPtr<IOleObject> control;
    EXPECT_EQ(dispatch_.As(&control), S_OK) << "an ActiveX control that a form can place";
}

TEST_F(InProcess, CallsMembersLateBoundByName) {
    const DISPID lire_ea = IdOf(dispatch_.Get(), L"lireea");
    EXPECT_EQ(lire_ea, kDispidLireEA);
    EXPECT_EQ(Show(Method(dispatch_.Get(), lire_ea, Args({Variant(0L)})).result), L"I4:32768");
    EXPECT_EQ(Show(Method(dispatch_.Get(), lire_ea, Args({Variant(L"1")})).result), L"I4:4096") << "a text converted";

    EXPECT_EQ(Let(dispatch_.Get(), IdOf(dispatch_.Get(), L"voie"), Variant(1L)).hr, S_OK);
    EXPECT_EQ(Show(Get(dispatch_.Get(), IdOf(dispatch_.Get(), L"VOIE")).result), L"I4:1");
    EXPECT_EQ(Show(Get(dispatch_.Get(), IdOf(dispatch_.Get(), L"valeur")).result), L"I4:4096");
    EXPECT_EQ(Show(Get(dispatch_.Get(), IdOf(dispatch_.Get(), L"ROM")).result), L"BSTR:NYDRAKRT(simulation)v1.0")
        << "the identification that the connection read through the driver host, cleaned of its spaces";
}

TEST_F(InProcess, CallsMembersEarlyBound) {
    ComPtr<_nydra> control;
    ASSERT_EQ(dispatch_.As(&control), S_OK);
    long reading = 0;
    EXPECT_EQ(control->LireEA(0, &reading), S_OK);
    EXPECT_EQ(reading, 32768);
    EXPECT_EQ(control->put_Temps(5000), S_OK);
    long time = 0;
    EXPECT_EQ(control->get_Temps(&time), S_OK);
    EXPECT_EQ(time, 5000);
    BSTR version = nullptr;
    EXPECT_EQ(control->get_version(&version), S_OK);
    EXPECT_EQ(std::wstring(version ? version : L"<null>"), L"7.13                ");
    SysFreeString(version);
    Variant measured;
    EXPECT_EQ(control->get_valeur(&measured), S_OK);
    EXPECT_EQ(Show(measured), L"I4:32768");
    float full_scale = 0;
    EXPECT_EQ(control->get_CalMax(&full_scale), S_OK);
    EXPECT_EQ(full_scale, 5.0f) << "the KRT's scale, set by the connection";
    EXPECT_EQ(Show(Get(dispatch_.Get(), kDispidCalMax).result), L"R4:5");
}

TEST_F(InProcess, ErrorsKeepTheirNumberAndDescription) {
    ComPtr<_nydra> control;
    ASSERT_EQ(dispatch_.As(&control), S_OK);
    ExpectError(Let(dispatch_.Get(), kDispidInterval, Variant(-1L)), [&] { return control->put_Interval(-1); },
                0x800A017C, L"Invalid property value");
    long interval = -5;
    EXPECT_EQ(control->get_Interval(&interval), S_OK);
    EXPECT_EQ(interval, 0) << "nothing applied";
}

// The control's timer ticks on this thread's message loop; the events keep their period, and what
// the sink assigns reaches the control.
TEST_F(InProcess, RaisesTimerNydraAndPropertyNotifications) {
    const ComPtr<EventSink> events(new EventSink);
    const ComPtr<PropertySink> notifications(new PropertySink);
    DWORD event_cookie = 0, notify_cookie = 0;
    ASSERT_EQ(Point(DIID___nydra)->Advise(events.Get(), &event_cookie), S_OK);
    ASSERT_EQ(Point(IID_IPropertyNotifySink)->Advise(notifications.Get(), &notify_cookie), S_OK);
    events->assign_valgrandeur = 1.5f;

    constexpr long kPeriod = 50;
    constexpr size_t kTicks = 20;
    ASSERT_EQ(Let(dispatch_.Get(), kDispidInterval, Variant(kPeriod)).hr, S_OK);
    EXPECT_TRUE(PumpMessagesUntil([&] { return events->timer_events.size() >= kTicks; }, 10000));
    ASSERT_EQ(Let(dispatch_.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    PumpMessagesFor(3 * kPeriod);
    const size_t received = events->timer_events.size();
    PumpMessagesFor(3 * kPeriod);
    EXPECT_EQ(events->timer_events.size(), received) << "Interval 0 stopped the ticks";
    ASSERT_GE(received, kTicks);

    for (const EventSink::TimerEvent& event : events->timer_events) {
        EXPECT_EQ(event.types[0], VT_BYREF | VT_I4);
        EXPECT_EQ(event.types[1], VT_BYREF | VT_R4);
        EXPECT_EQ(event.types[2], VT_BYREF | VT_I4);
        EXPECT_EQ(event.valeur, 32768);
    }
    // The period, by the control's own clock (tps) and by the arrival of the events here.
    const auto& first = events->timer_events.front();
    const auto& last = events->timer_events[kTicks - 1];
    const double period_in_control = double(last.tps - first.tps) / (kTicks - 1);
    const double period_here = double(last.received_ms - first.received_ms) / (kTicks - 1);
    std::printf("period %ld ms: %.1f ms by the control's clock, %.1f ms between arrivals\n", kPeriod,
                period_in_control, period_here);
    // On a quiet machine both are within 1 ms of the interval. Under load (other tests on the same
    // cores) Wine's timers tick late: the bounds only catch ticks too fast or lost by the dozen.
    EXPECT_GE(period_in_control, kPeriod * 0.9);
    EXPECT_LE(period_in_control, kPeriod * 2.0);
    EXPECT_NEAR(period_here, period_in_control, kPeriod * 0.2) << "the events arrive at the pace of the ticks";

    EXPECT_EQ(Show(Get(dispatch_.Get(), kDispidValgrandeur).result), L"R4:1.5") << "the sink's assignment";
    const std::vector<DISPID>& changed = notifications->changed;
    EXPECT_NE(std::find(changed.begin(), changed.end(), kDispidInterval), changed.end());
    EXPECT_NE(std::find(changed.begin(), changed.end(), kDispidValgrandeur), changed.end());

    EXPECT_EQ(Point(DIID___nydra)->Unadvise(event_cookie), S_OK);
    EXPECT_EQ(Point(IID_IPropertyNotifySink)->Unadvise(notify_cookie), S_OK);
    EXPECT_EQ(events->refs(), 1u) << "the control let the sink go";
    EXPECT_EQ(notifications->refs(), 1u);
}

// Releasing the last reference destroys the control, which tells the driver to disconnect.
TEST(InProcessRelease, ReleasingTheLastReferenceEndsTheControl) {
    ComPtr<IDispatch> dispatch = CreateByProgId();
    ASSERT_NE(dispatch, nullptr);
    ComPtr<_nydra> control;
    ASSERT_EQ(dispatch.As(&control), S_OK);
    long reading = 0;
    ASSERT_EQ(control->LireEA(0, &reading), S_OK);
    const std::string before = Journal();
    EXPECT_NE(before.find("lisEA"), std::string::npos) << "the journal names the driver's calls:\n" << before;
    dispatch.Reset();
    control.Reset();
    const std::string after = Journal();
    ASSERT_GT(after.size(), before.size()) << after;
    EXPECT_NE(after.substr(before.size()).find("Deconnecter"), std::string::npos) << after.substr(before.size());
}

// A 64-bit client that asks for the class out of process gets it from the system's DLL surrogate
// (the 32-bit ocx's AppID), which loads the control, the driver host or the driver in its own
// process: members late and early bound, errors with their number, events across the boundary.
TEST(Surrogate, AnExplicitOutOfProcessRequestIsServedByTheSurrogate) {
    ComPtr<IDispatch> dispatch = CreateByProgId(CLSCTX_LOCAL_SERVER);
    ASSERT_NE(dispatch, nullptr);
    ComPtr<IClientSecurity> proxy;
    EXPECT_EQ(dispatch.As(&proxy), S_OK) << "a proxy of an object in another process";
    EXPECT_EQ(Show(Method(dispatch.Get(), IdOf(dispatch.Get(), L"lireea"), Args({Variant(0L)})).result), L"I4:32768");
    ComPtr<_nydra> control;
    ASSERT_EQ(dispatch.As(&control), S_OK) << "_nydra marshalled by the universal marshaller";
    long reading = 0;
    EXPECT_EQ(control->LireEA(1, &reading), S_OK);
    EXPECT_EQ(reading, 4096);
    // Wine does not carry the server's error info across processes: the number and, late-bound,
    // the description do.
    const Call late = Let(dispatch.Get(), kDispidInterval, Variant(-1L));
    EXPECT_EQ(late.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(late.scode, static_cast<HRESULT>(0x800A017C));
    EXPECT_EQ(late.description, L"Invalid property value");
    EXPECT_EQ(control->put_Interval(-1), static_cast<HRESULT>(0x800A017C));

    const ComPtr<EventSink> events(new EventSink);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(dispatch.As(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID___nydra, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(events.Get(), &cookie), S_OK);
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(50L)).hr, S_OK);
    EXPECT_TRUE(PumpMessagesUntil([&] { return events->timer_events.size() >= 3; }, 10000)) << "TimerNydra crosses";
    ASSERT_EQ(Let(dispatch.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    for (const EventSink::TimerEvent& event : events->timer_events) EXPECT_EQ(event.valeur, 32768);
}

TEST(MissingDriver, ReadingsFailWithError53) {
    ComPtr<IDispatch> dispatch = CreateByProgId();
    ASSERT_NE(dispatch, nullptr);
    ComPtr<_nydra> control;
    ASSERT_EQ(dispatch.As(&control), S_OK);
    long reading = 123;
    ExpectError(Method(dispatch.Get(), kDispidLireEA, Args({Variant(0L)})),
                [&] { return control->LireEA(0, &reading); }, 0x800A0035, L"File not found: nydracomm32.dll");
    EXPECT_EQ(reading, 0);
}

}  // namespace
}  // namespace nydra_test
