// Compares, in one run, three ways of reading EA0:
//   - the late-bound call IDispatch::Invoke(0x6003001E, one VT_I4 0), as the demonstration does;
//   - the early-bound call through the virtual table of _nydra (LireEA);
//   - the driver library's lisEA(0) called directly through GetProcAddress.
// Each is timed with QueryPerformanceCounter over N calls per round; the rounds alternate between
// the three and the best round of each is reported, in nanoseconds per call. The driver library is
// whichever nydracomm32.dll the loader finds (beside this program: the test driver, which does
// almost nothing, so that the figures show the cost of the layers themselves).
//
// Usage: automation_benchmark [CALLS_PER_ROUND [ROUNDS]]   (default 200000 and 5)
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "nydra_interfaces.h"
#include "timing.h"

using Microsoft::WRL::ComPtr;

namespace {

using nydra_test::NanosecondsPerCall;

int Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "automation_benchmark: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (calls <= 0 || rounds <= 0) return Fail("reading the arguments", E_INVALIDARG);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    const HMODULE server = LoadLibraryW(NYDRA_OCX_PATH);
    if (!server) return Fail("loading nydraX1.ocx", HRESULT_FROM_WIN32(GetLastError()));
    using GetClassObject = HRESULT __stdcall(REFCLSID, REFIID, void**);
    const auto get_class_object =
        reinterpret_cast<GetClassObject*>(reinterpret_cast<void*>(GetProcAddress(server, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    HRESULT hr = get_class_object(CLSID_nydra, IID_PPV_ARGS(&factory));
    if (FAILED(hr)) return Fail("DllGetClassObject", hr);
    ComPtr<_nydra> control;
    hr = factory->CreateInstance(nullptr, IID__nydra, &control);
    if (FAILED(hr)) return Fail("CreateInstance", hr);
    ComPtr<IDispatch> dispatch;
    control.As(&dispatch);

    long early_result = 0;
    hr = control->LireEA(0, &early_result);  // connects, and loads the driver library
    if (FAILED(hr)) return Fail("LireEA", hr);
    const HMODULE driver = GetModuleHandleW(L"nydracomm32.dll");
    using LisEA = int32_t __stdcall(int16_t);
    const auto lis_ea = reinterpret_cast<LisEA*>(reinterpret_cast<void*>(GetProcAddress(driver, "lisEA")));
    if (!lis_ea) return Fail("finding lisEA", E_FAIL);
    wchar_t driver_path[MAX_PATH] = {};
    GetModuleFileNameW(driver, driver_path, MAX_PATH);

    VARIANTARG argument;
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = 0;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    const auto late = [&] {
        VARIANT result;
        VariantInit(&result);
        const HRESULT call_hr = dispatch->Invoke(kDispidLireEA, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                                 &result, nullptr, nullptr);
        return SUCCEEDED(call_hr) && V_VT(&result) == VT_I4;
    };
    const auto early = [&] { return SUCCEEDED(control->LireEA(0, &early_result)); };
    const auto direct = [&] { return lis_ea(0) >= 0; };

    double best[3] = {1e300, 1e300, 1e300};
    const std::function<bool()> ways[3] = {direct, early, late};
    for (int round = 0; round < rounds; ++round) {
        for (int way = 0; way < 3; ++way) {
            const double ns = NanosecondsPerCall(ways[way], calls);
            if (ns < 0) return Fail("a call", E_FAIL);
            if (ns < best[way]) best[way] = ns;
        }
    }

    std::printf("nydraX1 benchmark: LireEA(EA0), %d calls per round, best of %d rounds\n", calls, rounds);
    std::printf("driver library: %ls\n", driver_path);
    std::printf("  direct lisEA(0) through GetProcAddress      %9.1f ns/call\n", best[0]);
    std::printf("  early-bound _nydra::LireEA (virtual table)  %9.1f ns/call\n", best[1]);
    std::printf("  late-bound IDispatch::Invoke(0x6003001E)    %9.1f ns/call\n", best[2]);
    std::printf("  late-bound / early-bound                    %9.2f\n", best[2] / best[1]);
    std::printf("  late-bound overhead over early-bound        %9.1f ns/call\n", best[2] - best[1]);

    dispatch.Reset();
    control.Reset();
    factory.Reset();
    CoUninitialize();
    return 0;
}
