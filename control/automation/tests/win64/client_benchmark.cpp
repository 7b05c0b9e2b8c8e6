// What a 64-bit host's call of the control costs, in one run, in process (nydraX1_64.ocx loaded
// into this process, its driver calls carried to the 32-bit driver host) and out of process
// (CLSCTX_LOCAL_SERVER: the system's DLL surrogate), each through one object:
//   - IDispatch::GetTypeInfoCount, a member that does nothing: the call's own cost (out of
//     process, the platform's round trip);
//   - the late-bound call IDispatch::Invoke(0x6003001E, one VT_I4 0), LireEA(EA0), as a script does;
//   - the early-bound call _nydra::LireEA.
// Rounds of N calls alternate between the three; the best round of each is reported, in
// microseconds per call. The driver host and the surrogate load the driver library installed in
// syswow64 (the stand-in driver, which answers at once).
//
// Usage: client_benchmark [CALLS_PER_ROUND [ROUNDS]]   (default 1000 and 5)
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "nydra_interfaces.h"
#include "timing.h"

using Microsoft::WRL::ComPtr;
using nydra_test::NanosecondsPerCall;

namespace {

int Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "client_benchmark: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// Measures the three calls on an object created in `context`; prints them under `title`.
int Measure(DWORD context, const char* title, int calls, int rounds) {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"ZAVOVO.nydra", &clsid);
    if (FAILED(hr)) return Fail("CLSIDFromProgID", hr);
    ComPtr<IDispatch> dispatch;
    hr = CoCreateInstance(clsid, nullptr, context, IID_PPV_ARGS(&dispatch));
    if (FAILED(hr)) return Fail("CoCreateInstance", hr);
    if (context == CLSCTX_ALL && !GetModuleHandleW(L"nydraX1_64.ocx"))
        return Fail("loading nydraX1_64.ocx in this process", E_UNEXPECTED);
    ComPtr<_nydra> control;
    hr = dispatch.As(&control);
    if (FAILED(hr)) return Fail("QueryInterface(_nydra)", hr);
    long reading = 0;
    hr = control->LireEA(0, &reading);  // connects, and loads the driver library
    if (FAILED(hr)) return Fail("LireEA", hr);

    VARIANTARG argument;
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = 0;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    const auto nothing = [&] {
        UINT count = 0;
        return SUCCEEDED(dispatch->GetTypeInfoCount(&count));
    };
    const auto late = [&] {
        VARIANT result;
        VariantInit(&result);
        const HRESULT call_hr = dispatch->Invoke(kDispidLireEA, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                                 &params, &result, nullptr, nullptr);
        return SUCCEEDED(call_hr) && V_VT(&result) == VT_I4;
    };
    const auto early = [&] { return SUCCEEDED(control->LireEA(0, &reading)); };

    double best[3] = {1e300, 1e300, 1e300};
    const std::function<bool()> ways[3] = {nothing, late, early};
    for (int round = 0; round < rounds; ++round) {
        for (int way = 0; way < 3; ++way) {
            const double ns = NanosecondsPerCall(ways[way], calls);
            if (ns < 0) return Fail("a call", E_FAIL);
            if (ns < best[way]) best[way] = ns;
        }
    }
    std::printf("%s: %d calls per round, best of %d rounds\n", title, calls, rounds);
    std::printf("  GetTypeInfoCount (the call's own cost)         %9.2f us/call\n", best[0] / 1000);
    std::printf("  late-bound Invoke(0x6003001E) LireEA(EA0)      %9.2f us/call\n", best[1] / 1000);
    std::printf("  early-bound _nydra::LireEA                     %9.2f us/call\n", best[2] / 1000);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (calls <= 0 || rounds <= 0) return Fail("reading the arguments", E_INVALIDARG);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = Measure(CLSCTX_ALL, "nydraX1_64.ocx in process (64-bit client, driver host)", calls, rounds);
    if (status == 0)
        status = Measure(CLSCTX_LOCAL_SERVER, "out of process (64-bit client, DLL surrogate)", calls, rounds);
    CoUninitialize();
    return status;
}
