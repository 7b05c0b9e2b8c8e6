// What the control adds to a 64-bit host's cross-process call, in one run, through one proxy of the
// control created in the system's DLL surrogate:
//   - IDispatch::GetTypeInfoCount, a member that does nothing: the platform's own round trip;
//   - the late-bound call IDispatch::Invoke(0x6003001E, one VT_I4 0), LireEA(EA0), as a script does;
//   - the early-bound call _nydra::LireEA through the universal marshaller.
// Rounds of N calls alternate between the three; the best round of each is reported, in
// microseconds per call. The surrogate loads the driver library installed in syswow64 (the stand-in
// driver, which answers at once).
//
// Usage: surrogate_benchmark [CALLS_PER_ROUND [ROUNDS]]   (default 1000 and 5)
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
    std::fprintf(stderr, "surrogate_benchmark: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (calls <= 0 || rounds <= 0) return Fail("reading the arguments", E_INVALIDARG);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(L"ZAVOVO.nydra", &clsid);
        if (FAILED(hr)) return Fail("CLSIDFromProgID", hr);
        ComPtr<IDispatch> dispatch;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&dispatch));
        if (FAILED(hr)) return Fail("CoCreateInstance", hr);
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
        for (int round = 0; round < rounds && status == 0; ++round) {
            for (int way = 0; way < 3; ++way) {
                const double ns = NanosecondsPerCall(ways[way], calls);
                if (ns < 0) status = Fail("a call", E_FAIL);
                if (ns >= 0 && ns < best[way]) best[way] = ns;
            }
        }
        if (status == 0) {
            std::printf("nydraX1 out of process (64-bit client, DLL surrogate): %d calls per round, best of %d rounds\n",
                        calls, rounds);
            std::printf("  GetTypeInfoCount (the platform's round trip)   %9.1f us/call\n", best[0] / 1000);
            std::printf("  late-bound Invoke(0x6003001E) LireEA(EA0)      %9.1f us/call\n", best[1] / 1000);
            std::printf("  early-bound _nydra::LireEA                     %9.1f us/call\n", best[2] / 1000);
            std::printf("  late-bound LireEA / round trip                 %9.2f\n", best[1] / best[0]);
        }
    }
    CoUninitialize();
    return status;
}
