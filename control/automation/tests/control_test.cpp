// A C++ automation client of the registered control, as hosts use it: created by its ProgID,
// called late-bound by name and by dispatch identifier, with TimerNydra and the property-changed
// notifications received through connection points. The test driver library beside this program
// answers the driver calls: lisEA(c) = 4096 * (c + 1), model 1, recois writes "OK".
//
// Needs the server registered (ctest fixture nydraX1.registered).
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

// --- Sinks ----------------------------------------------------------------------------------

// A sink of __nydra that records what it receives. Its handler of TimerNydra may assign the
// by-reference arguments and do more (on_timer) before returning.
class EventSink final : public EventSinkBase {
public:
    // The three types are kept in parameter order (valeur, valgrandeur, tps), so a failed check
    // shows which argument came in the wrong type.
    struct TimerEvent {
        VARTYPE types[3];
        long valeur;
        float valgrandeur;
        long tps;
    };

    EventSink() : EventSinkBase(0) {}

    // One entry per TimerNydra call that has the right identifier, flags and count, including
    // calls whose argument types were wrong.
    std::vector<TimerEvent> timer_events;
    int dblclicks = 0;
    // Counts calls of any other identifier, flags or shape, and TimerNydra calls with wrong
    // argument types. The event tests expect zero.
    int malformed = 0;
    // Runs after the event is recorded. It receives the control's own by-reference pointers, so
    // its assignments go back to the control and it can call the control from inside the event.
    std::function<void(long* valeur, float* valgrandeur, long* tps)> on_timer;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                        UINT*) override {
        // DblClick is only counted. No test here expects one, because the control is never
        // clicked.
        if (id == kDispidDblClick) {
            ++dblclicks;
            return S_OK;
        }
        // Anything other than a positional, three-argument method call of TimerNydra is refused. A
        // malformed event then shows in the counter and not as a wrong value.
        if (id != kDispidTimerNydra || flags != DISPATCH_METHOD || params->cArgs != 3 || params->cNamedArgs != 0) {
            ++malformed;
            return DISP_E_MEMBERNOTFOUND;
        }
        // Last argument first: rgvarg[2] is valeur, rgvarg[1] valgrandeur, rgvarg[0] tps.
        VARIANTARG* args = params->rgvarg;
        // The values stay zero until the types are checked, so an entry recorded on a mismatch
        // holds types only.
        TimerEvent event{{V_VT(&args[2]), V_VT(&args[1]), V_VT(&args[0])}, 0, 0, 0};
        if (event.types[0] != (VT_BYREF | VT_I4) || event.types[1] != (VT_BYREF | VT_R4) ||
            event.types[2] != (VT_BYREF | VT_I4)) {
            ++malformed;
            timer_events.push_back(event);
            return DISP_E_TYPEMISMATCH;
        }
        event.valeur = *V_I4REF(&args[2]);
        event.valgrandeur = *V_R4REF(&args[1]);
        event.tps = *V_I4REF(&args[0]);
        timer_events.push_back(event);
        // The callback gets the addresses, not the values read above. A change made there reaches
        // the control after the sink returns, while timer_events keeps what the control sent.
        if (on_timer) on_timer(V_I4REF(&args[2]), V_R4REF(&args[1]), V_I4REF(&args[0]));
        return S_OK;
    }
};

// Collects the identifiers passed to OnChanged through its base class. Any OnRequestEdit fails the
// running test.
class PropertySink final : public NotifySinkBase {
public:
    PropertySink() : NotifySinkBase(0) {}

    STDMETHODIMP OnRequestEdit(DISPID) override {
        ADD_FAILURE() << "the control never asks before a change";
        return S_OK;
    }
};

// Answers IUnknown only: no sink of anything.
class PlainObject final : public TestSink<IUnknown> {
public:
    PlainObject() : TestSink(0) {}

protected:
    // Refusing every interface but IUnknown makes both connection points reject this object with
    // CONNECT_E_CANNOTCONNECT.
    bool Answers(REFIID) const override { return false; }
};

// Copies each value into a vector that Method, Invoke and the row tables take as arguments.
std::vector<Variant> Args(std::initializer_list<Variant> values) { return std::vector<Variant>(values); }

// --- The client -----------------------------------------------------------------------------

class Client : public ::testing::Test {
protected:
    // Each test gets a fresh control, found through the registry by its ProgID as a host would
    // find it. A failed ASSERT here stops the test before its body runs.
    void SetUp() override {
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK) << "the server is registered";
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dispatch_)), S_OK);
        ASSERT_EQ(dispatch_.As(&control_), S_OK);
    }

    // Looks the point up through the container on every call, so a test can ask again after the
    // control has changed its connections.
    ComPtr<IConnectionPoint> Point(REFIID iid) {
        ComPtr<IConnectionPointContainer> container;
        EXPECT_EQ(dispatch_.As(&container), S_OK);
        ComPtr<IConnectionPoint> point;
        EXPECT_EQ(container->FindConnectionPoint(iid, &point), S_OK);
        return point;
    }

    // A connection point never hands out cookie 0, so a zero cookie would mean the Advise did not
    // happen.
    DWORD Advise(REFIID iid, IUnknown* sink) {
        DWORD cookie = 0;
        EXPECT_EQ(Point(iid)->Advise(sink, &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        return cookie;
    }

    // Used inside event handlers as well as test bodies. The ASSERT only ends this helper, not the
    // test that called it.
    void SetInterval(long milliseconds) { ASSERT_EQ(Let(dispatch_.Get(), kDispidInterval, Variant(milliseconds)).hr, S_OK); }

    ComPtr<IDispatch> dispatch_;
    ComPtr<_nydra> control_;
};

// Each pair checks that lookup ignores case and that every kind of member (method, property,
// event-style procedure) has a dispatch identifier.
TEST_F(Client, FindsMembersAndParametersByNameWithoutRegardToCase) {
    const struct {
        const wchar_t* name;
        DISPID id;
    } rows[] = {
        {L"LireEA", 0x6003001E},      {L"lireea", 0x6003001E},       {L"Temps", 0x68030000},
        {L"TEMPS", 0x68030000},       {L"UserControl_Resize", 1610809371}, {L"Liberer", 1610809385},
        {L"voie", 1745027086},        {L"valGrandeur", 0x68030001},  {L"TypeNydra", 0x68030008},
        {L"BackColor", 0x6803000A},   {L"ChangeCalibreKRV", 0x60030027},
    };
    for (const auto& row : rows) EXPECT_EQ(IdOf(dispatch_.Get(), row.name), row.id) << row.name;

    // The names after the first are SA's parameters and map to their positions: voie is 0 and
    // valeur is 1, in any letter case.
    LPOLESTR with_params[] = {const_cast<LPOLESTR>(L"sa"), const_cast<LPOLESTR>(L"VALEUR"), const_cast<LPOLESTR>(L"voie")};
    DISPID ids[3] = {};
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, with_params, 3, LOCALE_USER_DEFAULT, ids), S_OK);
    EXPECT_EQ(ids[0], kDispidSA);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);

    LPOLESTR unknown[] = {const_cast<LPOLESTR>(L"LireEZ")};
    DISPID id = 0;
    // The unknown name gets DISPID_UNKNOWN in its slot as well as the error code.
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_NULL, unknown, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // GetIDsOfNames takes IID_NULL only. Any other riid is refused before any name is looked up.
    EXPECT_EQ(dispatch_->GetIDsOfNames(IID_IDispatch, with_params, 1, LOCALE_USER_DEFAULT, ids),
              DISP_E_UNKNOWNINTERFACE);
}

// The demonstration program's call: 0x6003001E with one VT_I4 0, DISPATCH_METHOD, gives a VT_I4.
TEST_F(Client, InvokesLireEAByItsDispatchIdentifier) {
    // DriverCalls counts the test driver's calls of one entry. The difference shows that one
    // Invoke reads the driver exactly once.
    const long readings = DriverCalls("lisEA");
    const Call call = Invoke(dispatch_.Get(), 0x6003001E, DISPATCH_METHOD, Args({Variant(0L)}));
    EXPECT_EQ(call.hr, S_OK);
    // The test driver's lisEA(0) gives 4096 * (0 + 1) = 4096.
    EXPECT_EQ(Show(call.result), L"I4:4096");
    EXPECT_EQ(DriverCalls("lisEA"), readings + 1);
}

// Each row calls the method with DISPATCH_METHOD only. The text "3" becomes channel 3 and reads
// 4096 * 4 = 16384. Channel 16 lies outside EA and reads 0 without an error. 2.5 becomes 2 because
// the conversion rounds halves to even.
TEST_F(Client, CallsEveryKindOfMember) {
    const struct {
        const char* what;
        DISPID id;
        std::vector<Variant> args;
        const wchar_t* expected;
    } rows[] = {
        {"LireEA(EA0)", kDispidLireEA, Args({Variant(0L)}), L"I4:4096"},
        {"LireEA(\"3\") converts the text", kDispidLireEA, Args({Variant(L"3")}), L"I4:16384"},
        {"LireEA(EB) reads nothing", kDispidLireEA, Args({Variant(16L)}), L"I4:0"},
        {"LireEB(2)", kDispidLireEB, Args({Variant(2L)}), L"I4:1"},
        {"LireEBloc()", kDispidLireEBloc, {}, L"I4:90"},
        {"LireEF(1)", kDispidLireEF, Args({Variant(1L)}), L"I4:11"},
        {"SB(1, 1)", kDispidSB, Args({Variant(1L), Variant(1L)}), L"I2:1"},
        {"SBloc(4660)", kDispidSBloc, Args({Variant(4660L)}), L"I2:4660"},
        {"SA(0, 200)", kDispidSA, Args({Variant(0L), Variant(200L)}), L"I2:200"},
        {"SA(0, 2.5) rounds to even", kDispidSA, Args({Variant(0L), Variant::Of(VT_R8, 2.5)}), L"I2:2"},
        {"Monopoliser()", kDispidMonopoliser, {}, L"I2:0"},
        {"Liberer()", kDispidLiberer, {}, L"I4:0"},
        {"ChangeCalibreKRV(c2V, EA3)", kDispidChangeCalibreKRV, Args({Variant(2L), Variant(3L)}), L"EMPTY:"},
        {"UserControl_Resize()", kDispidUserControlResize, {}, L"EMPTY:"},
    };
    for (const auto& row : rows) {
        const Call call = Method(dispatch_.Get(), row.id, row.args);
        EXPECT_EQ(call.hr, S_OK) << row.what;
        EXPECT_EQ(Show(call.result), row.expected) << row.what;
    }
}

TEST_F(Client, ReadsEveryProperty) {
    // After this connecting read, the rows below see the driver's values (model 1, its ROM and
    // version) and not those of a control that never connected.
    ASSERT_EQ(Get(dispatch_.Get(), kDispidValeur).hr, S_OK);  // a first reading connects
    const struct {
        const char* what;
        DISPID id;
        const wchar_t* expected;
    } rows[] = {
        {"voie", kDispidVoie, L"I4:0"},
        {"valeur measures", kDispidValeur, L"I4:4096"},
        {"CalMin", kDispidCalMin, L"R4:0"},
        {"CalMax", kDispidCalMax, L"R4:5"},
        {"BackColor, a system colour, as hosts hold colours", kDispidBackColor, L"I4:-2147483643"},
        {"Interval", kDispidInterval, L"I4:0"},
        {"typeNydra", kDispidTypeNydra, L"I4:1"},
        {"version keeps its trailing spaces", kDispidVersion, L"BSTR:7.13                "},
        {"ROM cleaned of its spaces", kDispidROM, L"BSTR:PILOTEDETEST"},
        {"calibre", kDispidCalibre, L"I4:1"},
        {"NomGrandeur", kDispidNomGrandeur, L"BSTR:tension"},
        {"NomSymbole", kDispidNomSymbole, L"BSTR:U"},
        {"NomUnite", kDispidNomUnite, L"BSTR:V"},
        {"valgrandeur: 4096 on a 5 V full scale", kDispidValgrandeur, L"R4:0.3125"},
    };
    for (const auto& row : rows) {
        const Call call = Get(dispatch_.Get(), row.id);
        EXPECT_EQ(call.hr, S_OK) << row.what;
        EXPECT_EQ(Show(call.result), row.expected) << row.what;
    }
    // Temps depends on when the reading was taken, so only its type is checked.
    const Call temps = Get(dispatch_.Get(), kDispidTemps);
    EXPECT_EQ(V_VT(&temps.result), VT_I4);
}

// No row reads the driver, so this control stays unconnected. typeNydra and ROM read back 0 and a
// text other than those in ReadsEveryProperty.
TEST_F(Client, AssignsProperties) {
    const struct {
        const char* what;
        DISPID id;
        Variant value;
        const wchar_t* read_back;
    } rows[] = {
        {"Temps", kDispidTemps, Variant(5000L), L"I4:5000"},
        {"Interval from a text", kDispidInterval, Variant(L"0"), L"I4:0"},
        {"BackColor blue", kDispidBackColor, Variant(0x00FF0000L), L"I4:16711680"},
        {"BackColor a system colour as a negative Long", kDispidBackColor, Variant(static_cast<long>(0x8000000F)),
         L"I4:-2147483633"},
        {"BackColor a system colour as a Double", kDispidBackColor, Variant::Of(VT_R8, 2147483653.0),
         L"I4:-2147483643"},
        {"typeNydra ignores the value", kDispidTypeNydra, Variant(3L), L"I4:0"},
        {"CalMin ignores the value", kDispidCalMin, Variant(5L), L"R4:0"},
        {"ROM ignores the value", kDispidROM, Variant(L"x"), L"BSTR:pasd'nydra"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Let(dispatch_.Get(), row.id, row.value).hr, S_OK) << row.what;
        EXPECT_EQ(Show(Get(dispatch_.Get(), row.id).result), row.read_back) << row.what;
    }
}

// 0x800A017C carries code 0x17C = 380 in its low word. It comes back through EXCEPINFO, with
// DISP_E_EXCEPTION as the Invoke result.
TEST_F(Client, RefusedAssignmentsReportError380) {
    const struct {
        const char* what;
        DISPID id;
        Variant value;
    } rows[] = {
        {"a negative Interval", kDispidInterval, Variant(-1L)},
        {"an unknown system colour", kDispidBackColor, Variant(static_cast<long>(0x80001234))},
    };
    for (const auto& row : rows) {
        const Call call = Let(dispatch_.Get(), row.id, row.value);
        EXPECT_EQ(call.hr, DISP_E_EXCEPTION) << row.what;
        EXPECT_EQ(call.scode, static_cast<HRESULT>(0x800A017C)) << row.what;
        EXPECT_EQ(call.description, L"Invalid property value") << row.what;
        EXPECT_EQ(call.source, L"ZAVOVO.nydra") << row.what;
    }
    // A refused assignment leaves the old value: Interval stays 0 and BackColor keeps its default.
    EXPECT_EQ(Show(Get(dispatch_.Get(), kDispidInterval).result), L"I4:0");
    EXPECT_EQ(Show(Get(dispatch_.Get(), kDispidBackColor).result), L"I4:-2147483643");
}

// Named arguments are matched by the parameter positions that GetIDsOfNames gives for SA (voie 0,
// valeur 1). The driver's answer shows which value went to valeur.
TEST_F(Client, TakesNamedArgumentsByParameterName) {
    // SA(valeur:=7, voie:=1): the driver's MetsSA answers the value it was given.
    Call call = Invoke(dispatch_.Get(), kDispidSA, DISPATCH_METHOD, Args({Variant(7L), Variant(1L)}), {1, 0});
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(Show(call.result), L"I2:7");
    // Positional first, then named: SA(1, valeur:=9).
    call = Invoke(dispatch_.Get(), kDispidSA, DISPATCH_METHOD, Args({Variant(1L), Variant(9L)}), {1});
    EXPECT_EQ(Show(call.result), L"I2:9");
    // A name that is no parameter's position.
    call = Invoke(dispatch_.Get(), kDispidSA, DISPATCH_METHOD, Args({Variant(7L), Variant(1L)}), {1, 5});
    EXPECT_EQ(call.hr, DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(call.argument_error, 0u) << "the index of the named argument in rgvarg";
}

// emettre and recevoir: the caller's text comes back whole, whatever the driver wrote into it,
// and n is left as it was, whether they are passed as typed references, as script variables
// (VT_BYREF | VT_VARIANT) or as values.
TEST_F(Client, ExchangesTextsByReference) {
    // Allocated by the test and freed by the test. The control must leave the caller's BSTR in
    // place and unchanged.
    BSTR text = SysAllocString(L"ID?\r");
    long count = 4;
    Variant ch, n;
    V_VT(&ch) = VT_BYREF | VT_BSTR;
    V_BSTRREF(&ch) = &text;
    V_VT(&n) = VT_BYREF | VT_I4;
    V_I4REF(&n) = &count;
    Call call = Method(dispatch_.Get(), kDispidEmettre, Args({ch, n}));
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(Show(call.result), L"I4:4");
    // TestDriverLastText is an entry of the test driver alone. It returns the text the driver last
    // received, so the test checks what crossed to the driver as well as what came back.
    const auto last_text = reinterpret_cast<const char*(__stdcall*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"nydracomm32.dll"), "TestDriverLastText")));
    ASSERT_NE(last_text, nullptr);
    EXPECT_STREQ(last_text(), "ID?\r");
    EXPECT_EQ(std::wstring(text, SysStringLen(text)), L"ID?\r");
    EXPECT_EQ(count, 4);
    SysFreeString(text);

    // Ten characters long. The driver's "OK" is written into the first ones, so the text comes
    // back as "OK", a NUL and the seven remaining spaces: 2 + 1 + 7 = 10.
    Variant script_text = Variant::Text(L"          ");  // ten spaces, as Space(10)
    Variant script_count;
    // A VT_I2 rather than VT_I4: the control must convert n for the call and still leave the
    // caller's variant in its own type.
    V_VT(&script_count) = VT_I2;  // a script's small integer
    V_I2(&script_count) = 10;
    Variant ch_ref, n_ref;
    V_VT(&ch_ref) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&ch_ref) = &script_text;
    V_VT(&n_ref) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&n_ref) = &script_count;
    call = Method(dispatch_.Get(), kDispidRecevoir, Args({ch_ref, n_ref}));
    EXPECT_EQ(call.hr, S_OK);
    EXPECT_EQ(Show(call.result), L"I4:2");
    EXPECT_EQ(Show(script_text), std::wstring(L"BSTR:OK") + L'\0' + L"       ") << "ten characters, the NUL included";
    EXPECT_EQ(Show(script_count), L"I2:10") << "n unchanged, in its own type";

    // Plain values where the parameters are by reference: the control works on copies and returns
    // the same count 2.
    call = Method(dispatch_.Get(), kDispidRecevoir, Args({Variant(L"    "), Variant(4L)}));
    EXPECT_EQ(call.hr, S_OK) << "values are taken for by-reference parameters";
    EXPECT_EQ(Show(call.result), L"I4:2");
}

TEST_F(Client, BadCallsFailTheStandardWay) {
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation marks an omitted argument. SA has no
    // optional parameter, so it is refused.
    Variant missing;
    V_VT(&missing) = VT_ERROR;
    V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
    Variant object;
    V_VT(&object) = VT_DISPATCH;
    V_DISPATCH(&object) = nullptr;
    const struct {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<Variant> args;
        std::vector<DISPID> named;
        HRESULT hr;
        // argument_error indexes rgvarg, where the last argument comes first. For SA(voie,
        // valeur), valeur is 0 and voie is 1.
        UINT argument_error;  // ~0u: not set
    } rows[] = {
        {"an unknown identifier", 0x12345, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, ~0u},
        {"no default member", DISPID_VALUE, DISPATCH_PROPERTYGET, {}, {}, DISP_E_MEMBERNOTFOUND, ~0u},
        {"a method read as a property", kDispidLireEBloc, DISPATCH_PROPERTYGET, {}, {}, DISP_E_MEMBERNOTFOUND, ~0u},
        {"a property called as a method", kDispidTemps, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, ~0u},
        {"a method assigned", kDispidLireEA, DISPATCH_PROPERTYPUT, Args({Variant(1L)}), {DISPID_PROPERTYPUT},
         DISP_E_MEMBERNOTFOUND, ~0u},
        {"a property assigned by reference", kDispidTemps, DISPATCH_PROPERTYPUTREF, Args({Variant(1L)}),
         {DISPID_PROPERTYPUT}, DISP_E_MEMBERNOTFOUND, ~0u},
        {"too few arguments", kDispidLireEA, DISPATCH_METHOD, {}, {}, DISP_E_BADPARAMCOUNT, ~0u},
        {"too many arguments", kDispidLireEA, DISPATCH_METHOD, Args({Variant(0L), Variant(0L)}), {},
         DISP_E_BADPARAMCOUNT, ~0u},
        {"a let without its value named", kDispidTemps, DISPATCH_PROPERTYPUT, Args({Variant(1L)}), {},
         DISP_E_PARAMNOTFOUND, ~0u},
        {"a text for SA's valeur", kDispidSA, DISPATCH_METHOD, Args({Variant(0L), Variant(L"abc")}), {},
         DISP_E_TYPEMISMATCH, 0},
        {"a text for SA's voie", kDispidSA, DISPATCH_METHOD, Args({Variant(L"abc"), Variant(0L)}), {},
         DISP_E_TYPEMISMATCH, 1},
        {"an object for LireEA's voie", kDispidLireEA, DISPATCH_METHOD, Args({object}), {}, DISP_E_TYPEMISMATCH, 0},
        {"70000 for an Int16", kDispidSA, DISPATCH_METHOD, Args({Variant(0L), Variant(70000L)}), {},
         DISP_E_OVERFLOW, 0},
        {"3e9 for an Int32", kDispidLireEA, DISPATCH_METHOD, Args({Variant::Of(VT_R8, 3e9)}), {}, DISP_E_OVERFLOW,
         0},
        {"a missing argument", kDispidSA, DISPATCH_METHOD, Args({missing, Variant(0L)}), {},
         DISP_E_PARAMNOTOPTIONAL, 1},
    };
    // Taken before the rows, so the check after the loop covers every refused call at once.
    const long readings = DriverCalls("lisEA") + DriverCalls("MetsSA");
    for (const auto& row : rows) {
        const Call call = Invoke(dispatch_.Get(), row.id, row.flags, row.args, row.named);
        EXPECT_EQ(call.hr, row.hr) << row.what;
        EXPECT_EQ(call.argument_error, row.argument_error) << row.what;
        // Every refused call leaves the result VT_EMPTY, whatever the error.
        EXPECT_EQ(V_VT(&call.result), VT_EMPTY) << row.what;
    }
    EXPECT_EQ(DriverCalls("lisEA") + DriverCalls("MetsSA"), readings) << "no entry ran";

    DISPPARAMS none{};
    // Invoke, like GetIDsOfNames, takes IID_NULL only. The null result pointer is allowed, since
    // the call is refused first.
    EXPECT_EQ(dispatch_->Invoke(kDispidLireEBloc, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// --- Events ---------------------------------------------------------------------------------

TEST_F(Client, RaisesTimerNydraWhoseReferencesReachTheControl) {
    ASSERT_EQ(Get(dispatch_.Get(), kDispidValeur).hr, S_OK);  // calibrates: ticks do not
    const ComPtr<EventSink> sink(new EventSink);
    const DWORD cookie = Advise(DIID___nydra, sink.Get());
    // The handler runs on the first three ticks. At the third it sets Interval to 0 from inside
    // the event, which must stop further ticks without breaking the one in progress.
    sink->on_timer = [&](long* valeur, float* valgrandeur, long* tps) {
        *valeur = -7;  // a copy: changes nothing
        *valgrandeur = 1.5f;
        *tps = 0;
        if (sink->timer_events.size() == 3) SetInterval(0);  // from inside the event
    };
    SetInterval(20);
    EXPECT_TRUE(PumpMessagesUntil([&] { return sink->timer_events.size() >= 3; }, 5000));
    // A pause after the third event catches any tick already scheduled when Interval went to 0.
    PumpMessagesFor(100);
    ASSERT_EQ(sink->timer_events.size(), 3u) << "Interval 0 stopped the ticks";
    for (const EventSink::TimerEvent& event : sink->timer_events) {
        EXPECT_EQ(event.valeur, 4096);
        EXPECT_FLOAT_EQ(event.valgrandeur, 0.3125f) << "the conversion of the reading";
        EXPECT_GE(event.tps, 0);
    }
    EXPECT_EQ(sink->malformed, 0);
    EXPECT_EQ(sink->dblclicks, 0);
    // 1.5 and 0, written by the handler, read back through the properties. The references for
    // valgrandeur and tps reach the control's state.
    EXPECT_EQ(Show(Get(dispatch_.Get(), kDispidValgrandeur).result), L"R4:1.5");
    EXPECT_EQ(Show(Get(dispatch_.Get(), kDispidTemps).result), L"I4:0");

    EXPECT_EQ(Point(DIID___nydra)->Unadvise(cookie), S_OK);
    // Only the test's own ComPtr remains, so Unadvise released every reference the control took on
    // the sink.
    EXPECT_EQ(sink->refs(), 1u) << "the control let the sink go";
}

TEST_F(Client, RaisesNothingWhileIntervalIsZero) {
    const ComPtr<EventSink> sink(new EventSink);
    Advise(DIID___nydra, sink.Get());
    // Interval starts at 0 (see ReadsEveryProperty), so 300 ms of pumped messages must bring no
    // tick.
    PumpMessagesFor(300);
    EXPECT_TRUE(sink->timer_events.empty());
    EXPECT_EQ(sink->dblclicks, 0);
}

TEST_F(Client, EverySinkHearsEachEventEvenWhenOneUnadvisesDuringIt) {
    const ComPtr<EventSink> first(new EventSink), second(new EventSink);
    const DWORD first_cookie = Advise(DIID___nydra, first.Get());
    Advise(DIID___nydra, second.Get());
    // The first sink removes itself during its first event. The second must still hear that event
    // and the ones after it.
    first->on_timer = [&](long*, float*, long*) { EXPECT_EQ(Point(DIID___nydra)->Unadvise(first_cookie), S_OK); };
    SetInterval(20);
    EXPECT_TRUE(PumpMessagesUntil([&] { return second->timer_events.size() >= 2; }, 5000));
    SetInterval(0);
    // Exactly one event reached the first sink, and it holds no reference from the control any
    // more.
    EXPECT_EQ(first->timer_events.size(), 1u);
    EXPECT_EQ(first->refs(), 1u);
}

// A handler that releases the last reference to the control: the tick ends safely, then the
// control terminates (Deconnecter) and lets its sinks go.
TEST_F(Client, SurvivesASinkThatReleasesTheControlDuringTheEvent) {
    const ComPtr<EventSink> sink(new EventSink);
    Advise(DIID___nydra, sink.Get());
    // held becomes the only reference once dispatch_ and control_ are reset below. The handler
    // drops it in the middle of the first tick.
    ComPtr<IDispatch> held = dispatch_;
    sink->on_timer = [&](long*, float*, long*) { held.Reset(); };
    SetInterval(20);
    dispatch_.Reset();
    control_.Reset();
    // Counted after the test's references are gone but before any tick. The one Deconnecter
    // expected below is the one that runs when held is released inside the event.
    const long disconnections = DriverCalls("Deconnecter");
    EXPECT_TRUE(PumpMessagesUntil([&] { return !sink->timer_events.empty(); }, 5000));
    PumpMessagesFor(150);
    EXPECT_EQ(sink->timer_events.size(), 1u) << "no tick after the control's end";
    EXPECT_EQ(DriverCalls("Deconnecter"), disconnections + 1);
    EXPECT_EQ(sink->refs(), 1u);
}

TEST_F(Client, LetsAHandlerResizeTheControlDuringTheEvent) {
    const ComPtr<EventSink> sink(new EventSink);
    Advise(DIID___nydra, sink.Get());
    std::vector<HRESULT> results;
    // UserControl_Resize is called through the virtual table while the event is running. Every
    // call must succeed, not only the first.
    sink->on_timer = [&](long*, float*, long*) { results.push_back(control_->UserControl_Resize()); };
    SetInterval(20);
    EXPECT_TRUE(PumpMessagesUntil([&] { return results.size() >= 2; }, 5000));
    SetInterval(0);
    EXPECT_EQ(results, std::vector<HRESULT>(results.size(), S_OK));
}

TEST_F(Client, ConnectionPointsFollowTheRules) {
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(dispatch_.As(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    // FindConnectionPoint refuses an interface the control does not source, and it nulls the
    // output.
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);

    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* listed[3] = {};
    ULONG fetched = 0;
    // Asking for three when only two exist gives S_FALSE, with fetched telling how many were
    // filled.
    EXPECT_EQ(points->Next(3, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    IID iids[2] = {};
    for (ULONG i = 0; i < fetched; ++i) {
        EXPECT_EQ(listed[i]->GetConnectionInterface(&iids[i]), S_OK);
        ComPtr<IConnectionPointContainer> owner;
        EXPECT_EQ(listed[i]->GetConnectionPointContainer(&owner), S_OK);
        EXPECT_EQ(owner.Get(), container.Get());
        // The enumerator hands out raw pointers with a reference each, so each one is released
        // here.
        listed[i]->Release();
    }
    // The order is fixed: the events of __nydra first, then IPropertyNotifySink.
    EXPECT_TRUE(IsEqualIID(iids[0], DIID___nydra));
    EXPECT_TRUE(IsEqualIID(iids[1], IID_IPropertyNotifySink));

    const ComPtr<PlainObject> plain(new PlainObject);
    DWORD cookie = 99;
    EXPECT_EQ(Point(DIID___nydra)->Advise(plain.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    // A refused Advise still sets the cookie to 0, overwriting the 99 placed there.
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(Point(IID_IPropertyNotifySink)->Advise(plain.Get(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(Point(DIID___nydra)->Unadvise(12345), CONNECT_E_NOCONNECTION);

    const ComPtr<EventSink> sink(new EventSink);
    cookie = Advise(DIID___nydra, sink.Get());
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(Point(DIID___nydra)->EnumConnections(&connections), S_OK);
    CONNECTDATA data{};
    ASSERT_EQ(connections->Next(1, &data, nullptr), S_OK);
    EXPECT_EQ(data.dwCookie, cookie);
    ComPtr<IUnknown> sink_identity;
    ASSERT_EQ(sink.As(&sink_identity), S_OK);
    ComPtr<IUnknown> listed_identity;
    // The sink is compared through IUnknown, since COM object identity is defined only by the
    // IUnknown pointer.
    ASSERT_EQ(data.pUnk->QueryInterface(IID_PPV_ARGS(&listed_identity)), S_OK);
    EXPECT_EQ(listed_identity.Get(), sink_identity.Get());
    data.pUnk->Release();
    EXPECT_EQ(connections->Next(1, &data, nullptr), S_FALSE);
    EXPECT_EQ(Point(DIID___nydra)->Unadvise(cookie), S_OK);
    // The second Unadvise of the same cookie fails, so a cookie can be used only once.
    EXPECT_EQ(Point(DIID___nydra)->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

// --- Property-changed notifications ---------------------------------------------------------

TEST_F(Client, NotifiesEveryPropertySinkWithTheDispatchIdentifierOfTheNamedProperty) {
    // Two sinks, so each row also checks that every advised sink gets the same notifications in
    // the same order.
    const ComPtr<PropertySink> sink(new PropertySink), other(new PropertySink);
    Advise(IID_IPropertyNotifySink, sink.Get());
    Advise(IID_IPropertyNotifySink, other.Get());
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<DISPID> changed;
    } rows[] = {
        {"the first reading connects: \"ROM\"", [&] { Method(dispatch_.Get(), kDispidLireEA, Args({Variant(0L)})); },
         {kDispidROM}},
        {"LireEA once connected", [&] { Method(dispatch_.Get(), kDispidLireEA, Args({Variant(0L)})); }, {}},
        {"Temps", [&] { Let(dispatch_.Get(), kDispidTemps, Variant(5L)); }, {kDispidTemps}},
        {"typeNydra: \"TypeNydra\"", [&] { Let(dispatch_.Get(), kDispidTypeNydra, Variant(3L)); }, {kDispidTypeNydra}},
        {"valgrandeur: \"ValGrandeur\"", [&] { Let(dispatch_.Get(), kDispidValgrandeur, Variant(2L)); },
         {kDispidValgrandeur}},
        {"NomGrandeur", [&] { Let(dispatch_.Get(), kDispidNomGrandeur, Variant(L"x")); }, {kDispidNomGrandeur}},
        {"NomUnite", [&] { Let(dispatch_.Get(), kDispidNomUnite, Variant(L"x")); }, {kDispidNomUnite}},
        {"NomSymbole says nothing", [&] { Let(dispatch_.Get(), kDispidNomSymbole, Variant(L"x")); }, {}},
        {"CalMin says nothing", [&] { Let(dispatch_.Get(), kDispidCalMin, Variant(1L)); }, {}},
        {"reading valeur: \"Temps\"", [&] { Get(dispatch_.Get(), kDispidValeur); }, {kDispidTemps}},
        {"voie", [&] { Let(dispatch_.Get(), kDispidVoie, Variant(0L)); }, {kDispidVoie, kDispidValeur, kDispidTemps}},
        {"calibre", [&] { Let(dispatch_.Get(), kDispidCalibre, Variant(4L)); }, {kDispidCalibre}},
        {"Interval", [&] { Let(dispatch_.Get(), kDispidInterval, Variant(0L)); }, {kDispidInterval}},
        {"BackColor", [&] { Let(dispatch_.Get(), kDispidBackColor, Variant(255L)); }, {kDispidBackColor}},
        {"a refused BackColor says nothing",
         [&] { Let(dispatch_.Get(), kDispidBackColor, Variant(static_cast<long>(0x80001234))); }, {}},
    };
    for (const auto& row : rows) {
        sink->changed.clear();
        other->changed.clear();
        row.act();
        EXPECT_EQ(sink->changed, row.changed) << row.what;
        EXPECT_EQ(other->changed, row.changed) << row.what;
    }

    // A tick: "valGrandeur", then, the label being visible, "valeur" and "Temps".
    const ComPtr<EventSink> events(new EventSink);
    Advise(DIID___nydra, events.Get());
    // The handler runs between the control's notifications for the tick. Its SetInterval(0) is why
    // Interval appears again between valgrandeur and valeur.
    events->on_timer = [&](long*, float*, long*) { SetInterval(0); };
    sink->changed.clear();
    SetInterval(20);
    EXPECT_TRUE(PumpMessagesUntil([&] { return !events->timer_events.empty(); }, 5000));
    // The first Interval comes from SetInterval(20). The tick then sends valgrandeur, the handler
    // sends Interval, and the tick ends with valeur and Temps.
    EXPECT_EQ(sink->changed, (std::vector<DISPID>{kDispidInterval, kDispidValgrandeur, kDispidInterval,
                                                  kDispidValeur, kDispidTemps}));
}

}  // namespace
}  // namespace nydra_test
