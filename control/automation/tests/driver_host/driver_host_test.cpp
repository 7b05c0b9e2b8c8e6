// The 64-bit control and its 32-bit driver host, as a 64-bit host program meets them: one driver
// host per process, shared by its controls and ended with the last of them or with the host
// process, even killed; a driver host killed mid-acquisition gives failed readings, then the
// control reconnects through a new one and the host runs on; the library or an entry point
// missing gives the in-process errors 53 and 453; a driver call runs none of the host's messages.
//
// The stand-in driver (32-bit) lies beside this program, where the driver host looks first; each
// test sets NYDRA_SIM before its driver host starts, which hands it on. The server is registered.
#include <windows.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "driver_host_processes.h"
#include "test_support.h"

namespace nydra_test {
namespace {

using driver_host_test::DriverHostsOf;
using driver_host_test::Ended;
using driver_host_test::Kill;
using driver_host_test::NoDriverHostOf;
using driver_host_test::OneDriverHostOf;

constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x800A0035);        // 53
constexpr HRESULT kEntryPointNotFound = static_cast<HRESULT>(0x800A01C5);  // 453

const DWORD kSelf = GetCurrentProcessId();

// The stand-in driver's settings for the next driver host that this process starts.
void Simulate(const wchar_t* settings) { SetEnvironmentVariableW(L"NYDRA_SIM", settings); }

// A control made as a host makes it: by its ProgID, in process, initialised as new.
ComPtr<IDispatch> NewControl() {
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK) << "the server is registered";
    ComPtr<IDispatch> control;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&control)), S_OK);
    ComPtr<IPersistStreamInit> persist;
    if (control && SUCCEEDED(control.As(&persist))) {
        EXPECT_EQ(persist->InitNew(), S_OK);
    }
    return control;
}

// LireEA(channel): the raw reading, or LONG_MIN when the call failed.
long ReadChannel(IDispatch* control, long channel) {
    std::vector<Variant> arguments;
    arguments.emplace_back(channel);
    const Call call = Method(control, kDispidLireEA, std::move(arguments));
    EXPECT_EQ(call.hr, S_OK) << std::hex << call.hr;
    return call.hr == S_OK && V_VT(&call.result) == VT_I4 ? V_I4(&call.result) : LONG_MIN;
}

long Model(IDispatch* control) {
    const Call call = Get(control, kDispidTypeNydra);
    return call.hr == S_OK && V_VT(&call.result) == VT_I4 ? V_I4(&call.result) : LONG_MIN;
}

class DriverHost : public ::testing::Test {
protected:
    void SetUp() override {
        Simulate(L"model=1;ea0=const:1280");
        ASSERT_TRUE(NoDriverHostOf(kSelf, 10000)) << "a driver host of an earlier test is still running";
    }
    void TearDown() override { Simulate(nullptr); }
};

// --- Sharing and lifetime -------------------------------------------------------------------

TEST_F(DriverHost, TwoControlsShareOneThatEndsWithTheLastOfThem) {
    ComPtr<IDispatch> first = NewControl();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetModuleHandleW(L"nydraX1_64.ocx"), nullptr) << "the control is in this process";
    EXPECT_TRUE(DriverHostsOf(kSelf).empty()) << "started at the first driver call, not before";

    EXPECT_EQ(ReadChannel(first.Get(), 0), 1280);
    const DWORD host = OneDriverHostOf(kSelf, 10000);
    ASSERT_NE(host, 0u);
    ComPtr<IDispatch> second = NewControl();
    EXPECT_EQ(ReadChannel(second.Get(), 0), 1280);
    EXPECT_EQ(DriverHostsOf(kSelf), std::vector<DWORD>{host}) << "one driver host per process";

    first.Reset();
    EXPECT_EQ(ReadChannel(second.Get(), 0), 1280);
    EXPECT_EQ(DriverHostsOf(kSelf), std::vector<DWORD>{host}) << "kept while a control lives";
    second.Reset();
    EXPECT_TRUE(Ended(host, 10000)) << "ended with the last control";

    // The next control starts one again.
    ComPtr<IDispatch> third = NewControl();
    EXPECT_EQ(ReadChannel(third.Get(), 0), 1280);
    const DWORD next = OneDriverHostOf(kSelf, 10000);
    EXPECT_NE(next, 0u);
    third.Reset();
    EXPECT_TRUE(Ended(next, 10000));
}

// What the child host program runs: a control that has read once, so that its driver host runs,
// says so through the event that its parent handed down (NYDRA_TEST_READY_EVENT), then runs a
// message loop until the parent kills the program.
TEST(Child, DISABLED_HoldsADriverHost) {
    ComPtr<IDispatch> control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(ReadChannel(control.Get(), 0), 1280);
    wchar_t ready[32] = L"";
    ASSERT_GT(GetEnvironmentVariableW(L"NYDRA_TEST_READY_EVENT", ready, 32), 0u);
    ASSERT_TRUE(SetEvent(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(_wcstoui64(ready, nullptr, 10)))));
    PumpMessagesFor(120000);
}

TEST_F(DriverHost, EndsWhenItsHostProgramIsKilled) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=Child.DISABLED_HoldsADriverHost";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE ready = CreateEventW(&inherited, TRUE, FALSE, nullptr);
    ASSERT_NE(ready, nullptr);
    SetEnvironmentVariableW(L"NYDRA_TEST_READY_EVENT",
                            std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(ready))).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(L"NYDRA_TEST_READY_EVENT", nullptr);
    ASSERT_TRUE(started);
    CloseHandle(child.hThread);
    // Killed once its control has read through its driver host, not while that host starts.
    const HANDLE waits[] = {ready, child.hProcess};
    EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0) << "the child did not read";
    CloseHandle(ready);
    const DWORD host = OneDriverHostOf(child.dwProcessId, 10000);
    EXPECT_NE(host, 0u) << "the child's control started its driver host";
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the child ended by itself";
    EXPECT_TRUE(TerminateProcess(child.hProcess, 9));
    EXPECT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
    CloseHandle(child.hProcess);
    if (host) {
        EXPECT_TRUE(Ended(host, 10000)) << "the driver host outlived its host program";
    }
    EXPECT_TRUE(NoDriverHostOf(child.dwProcessId, 1000));
}

// --- A driver host that dies ----------------------------------------------------------------

class RawSink final : public EventSinkBase {
public:
    RawSink() : EventSinkBase(1) {}
    std::vector<long> raws;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id == kDispidTimerNydra && params && params->cArgs == 3 && V_VT(&params->rgvarg[2]) == (VT_BYREF | VT_I4))
            raws.push_back(*V_I4REF(&params->rgvarg[2]));
        return S_OK;
    }
};

// Periodic measurement every 20 ms, each reading taking 15 ms in the driver: the driver host is
// killed from another thread, most likely during a call. The readings after it fail (negative,
// reported by TimerNydra as the 32-bit control reports a failed reading) until a tick reconnects
// through a new driver host; the host program gets no error and runs on.
TEST_F(DriverHost, KilledMidAcquisitionGivesFailedReadingsThenTheControlRecovers) {
    Simulate(L"model=1;ea0=const:1280;latency=15");
    ComPtr<IDispatch> control = NewControl();
    ASSERT_NE(control, nullptr);
    ComPtr<RawSink> sink = Adopt(new RawSink);
    ComPtr<IConnectionPointContainer> points;
    ASSERT_EQ(control.As(&points), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(points->FindConnectionPoint(DIID___nydra, &point), S_OK);
    DWORD cookie = 0;
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);
    ASSERT_EQ(Let(control.Get(), kDispidInterval, Variant(20L)).hr, S_OK);
    ASSERT_TRUE(PumpMessagesUntil([&] { return sink->raws.size() >= 5; }, 20000));
    const DWORD host = OneDriverHostOf(kSelf, 10000);
    ASSERT_NE(host, 0u);

    std::atomic<bool> killing{false}, killed{false};
    std::thread killer([&] {
        Sleep(35);
        killing = true;
        killed = Kill(host);
    });
    size_t at_kill = 0;  // the events before the kill began
    const auto failed_then_recovered = [&] {
        if (!killing) at_kill = sink->raws.size();
        if (!killed) return false;
        size_t first_failure = sink->raws.size();
        for (size_t i = at_kill; i < sink->raws.size(); ++i)
            if (sink->raws[i] < 0) {
                first_failure = i;
                break;
            }
        size_t good_after = 0;
        for (size_t i = first_failure; i < sink->raws.size(); ++i) good_after += sink->raws[i] == 1280;
        return good_after >= 5;
    };
    const bool recovered = PumpMessagesUntil(failed_then_recovered, 30000);
    killer.join();
    ASSERT_TRUE(killed) << "the driver host could not be killed";
    EXPECT_TRUE(recovered) << "no failed reading followed by five good ones";
    EXPECT_EQ(Let(control.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
    long failures = 0;
    for (long raw : sink->raws) failures += raw < 0;
    EXPECT_GE(failures, 1);
    EXPECT_EQ(Model(control.Get()), 1) << "connected again";
    const DWORD next = OneDriverHostOf(kSelf, 10000);
    EXPECT_NE(next, 0u);
    EXPECT_NE(next, host);
    EXPECT_EQ(ReadChannel(control.Get(), 0), 1280);
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    point.Reset();
    points.Reset();
    control.Reset();
    EXPECT_TRUE(NoDriverHostOf(kSelf, 10000)) << "the control was released";
}

// A direct reading whose driver host dies during the call: the call answers a failed reading and
// marks the control disconnected, as in-process; the next call reconnects.
TEST_F(DriverHost, KilledDuringADirectReadingGivesAFailedReadingThenTheNextReconnects) {
    Simulate(L"model=1;ea0=const:1280;latency=200");
    ComPtr<IDispatch> control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(ReadChannel(control.Get(), 0), 1280);
    const DWORD host = OneDriverHostOf(kSelf, 10000);
    ASSERT_NE(host, 0u);
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        Sleep(80);
        killed = Kill(host);
    });
    const long during = ReadChannel(control.Get(), 0);
    killer.join();
    ASSERT_TRUE(killed);
    EXPECT_LT(during, 0) << "the reading whose driver host died";
    EXPECT_NE(during, LONG_MIN) << "a failed reading, not an error";
    EXPECT_EQ(Model(control.Get()), -1) << "disconnected";
    EXPECT_EQ(ReadChannel(control.Get(), 0), 1280);
    EXPECT_EQ(Model(control.Get()), 1);
}

// --- The library and its entry points -------------------------------------------------------

// Run with the driver library out of the driver host's reach (a test of its own).
TEST(DriverLibraryMissing, GivesError53AsInProcess) {
    Simulate(L"model=1");
    ComPtr<IDispatch> control = NewControl();
    ASSERT_NE(control, nullptr);
    std::vector<Variant> arguments;
    arguments.emplace_back(0L);
    const Call call = Method(control.Get(), kDispidLireEA, std::move(arguments));
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.scode, kFileNotFound);
    EXPECT_EQ(call.description, L"File not found: nydracomm32.dll");
    // Asked again, the same answer: nothing is left half done.
    std::vector<Variant> again;
    again.emplace_back(0L);
    EXPECT_EQ(Method(control.Get(), kDispidLireEA, std::move(again)).scode, kFileNotFound);
}

// Run beside a driver library that lacks lisEF (a test of its own): its other functions work.
TEST(DriverEntryPointMissing, GivesError453AsInProcessAndTheOthersWork) {
    Simulate(L"");
    ComPtr<IDispatch> control = NewControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(ReadChannel(control.Get(), 2), 2007) << "the partial driver's lisEA";
    std::vector<Variant> arguments;
    arguments.emplace_back(0L);
    const Call call = Method(control.Get(), kDispidLireEF, std::move(arguments));
    EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(call.scode, kEntryPointNotFound);
    EXPECT_EQ(call.description, L"Can't find DLL entry point lisEF in nydracomm32.dll");
    EXPECT_EQ(ReadChannel(control.Get(), 3), 3007);
}

// --- The host's message loop ----------------------------------------------------------------

struct Dispatched {
    bool in_call = false;
    int during_call = 0;
    int after_call = 0;
};
Dispatched g_dispatched;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_APP || message == WM_TIMER) {
        ++(g_dispatched.in_call ? g_dispatched.during_call : g_dispatched.after_call);
        if (message == WM_TIMER) KillTimer(window, wparam);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A message posted to the host's window and a timer due during a driver call of 150 ms wait for
// the host's own loop: the call blocks the thread as an in-process call does.
TEST_F(DriverHost, ADriverCallRunsNoneOfTheHostsMessages) {
    Simulate(L"model=1;ea0=const:1280;latency=150");
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = RecordingWindowProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"nydraX1.DriverHostTest";
    RegisterClassW(&window_class);
    const HWND window = CreateWindowW(window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      window_class.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    ComPtr<IDispatch> control = NewControl();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(ReadChannel(control.Get(), 0), 1280);  // the driver host is running: the next call is one exchange

    g_dispatched = {};
    ASSERT_TRUE(PostMessageW(window, WM_APP, 0, 0));
    ASSERT_NE(SetTimer(window, 1, 10, nullptr), 0u);
    g_dispatched.in_call = true;
    const DWORD start = GetTickCount();
    EXPECT_EQ(ReadChannel(control.Get(), 0), 1280);
    const DWORD took = GetTickCount() - start;
    g_dispatched.in_call = false;
    EXPECT_GE(took, 140u) << "the call did not last the driver's latency: the test proves nothing";
    EXPECT_EQ(g_dispatched.during_call, 0) << "the host's messages ran during the driver call";
    EXPECT_TRUE(PumpMessagesUntil([] { return g_dispatched.after_call == 2; }, 5000))
        << "the message and the timer come afterwards, from the host's loop";
    control.Reset();
    DestroyWindow(window);
}

}  // namespace
}  // namespace nydra_test
