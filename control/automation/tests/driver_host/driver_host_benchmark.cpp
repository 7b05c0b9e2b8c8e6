// What a driver call costs a 64-bit host, in one run:
//   - the late-bound LireEA(EA0) of the 64-bit control in process, whose driver call crosses to
//     the 32-bit driver host, as a script or a form calls it;
//   - the platform's bare round trip between a 64-bit and a 32-bit process: an empty request
//     answered through shared memory and two events (the driver host client's Ping, to a driver
//     host of its own started from the same program as the control's), the least that any
//     crossing costs;
//   - lisEA(0) through that driver host without the control: the round trip plus the driver's own
//     cost (the stand-in driver checks its exclusive use with a named mutex at every reading,
//     itself two calls to the Wine server), which a control in any process pays;
//   - the same late-bound LireEA on a control created out of process (CLSCTX_LOCAL_SERVER): the
//     32-bit control in the system's DLL surrogate, the way 64-bit hosts had before.
// Rounds of N calls alternate between the four; the best and the median round of each are
// reported in microseconds per call, with the in-process call against the bare round trip. The
// driver host loads the nydracomm32.dll beside this program: the test run places a copy beside
// the test driver, whose answers are fixed and immediate; the build's own copy lies beside the
// stand-in driver. The surrogate loads the stand-in driver installed in syswow64.
//
// Usage: driver_host_benchmark [CALLS_PER_ROUND [ROUNDS]]   (default 2000 and 7)
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "driver/win32/driver_host_client.h"
#include "nydra_interfaces.h"
#include "timing.h"

using Microsoft::WRL::ComPtr;
using nydra_test::NanosecondsPerCall;

namespace {

int Fail(const char* what, HRESULT hr) {
    std::fprintf(stderr, "driver_host_benchmark: %s failed (0x%08lX)\n", what, static_cast<unsigned long>(hr));
    return 1;
}

// A late-bound LireEA(EA0) on `control`; false when it fails or gives no reading.
bool LateBoundLireEA(IDispatch* control) {
    VARIANTARG argument;
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = 0;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = control->Invoke(kDispidLireEA, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                       &result, nullptr, nullptr);
    return SUCCEEDED(hr) && V_VT(&result) == VT_I4 && V_I4(&result) >= 0;
}

struct Way {
    const char* name;
    std::function<bool()> call;
    std::vector<double> rounds;  // ns per call
};

double Best(std::vector<double> rounds) { return *std::min_element(rounds.begin(), rounds.end()); }

double Median(std::vector<double> rounds) {
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    if (calls <= 0 || rounds <= 0) return Fail("reading the arguments", E_INVALIDARG);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int status = 0;
    {
        CLSID clsid;
        HRESULT hr = CLSIDFromProgID(L"ZAVOVO.nydra", &clsid);
        if (FAILED(hr)) return Fail("CLSIDFromProgID", hr);
        ComPtr<IDispatch> in_process, surrogate;
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&in_process));
        if (FAILED(hr)) return Fail("CoCreateInstance(CLSCTX_INPROC_SERVER)", hr);
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&surrogate));
        if (FAILED(hr)) return Fail("CoCreateInstance(CLSCTX_LOCAL_SERVER)", hr);
        // The first calls start the driver host and the surrogate, connect and load the driver.
        if (!LateBoundLireEA(in_process.Get())) return Fail("LireEA in process", E_FAIL);
        if (!LateBoundLireEA(surrogate.Get())) return Fail("LireEA out of process", E_FAIL);
        // The control's driver host program, beside the ocx.
        wchar_t ocx[MAX_PATH] = L"";
        if (!GetModuleFileNameW(GetModuleHandleW(L"nydraX1_64.ocx"), ocx, MAX_PATH))
            return Fail("finding nydraX1_64.ocx in this process", E_FAIL);
        std::wstring host_program = ocx;
        host_program.resize(host_program.find_last_of(L'\\') + 1);
        host_program += nydrax1::DriverHostClient::kProgramName;
        nydrax1::DriverHostClient bare(host_program);
        if (!bare.Ping()) return Fail("the bare round trip to a driver host", E_FAIL);

        Way ways[] = {
            {"late-bound LireEA(EA0), in process (driver host)", [&] { return LateBoundLireEA(in_process.Get()); }, {}},
            {"bare round trip, 64-bit to 32-bit process", [&] { return bare.Ping(); }, {}},
            {"lisEA(0) through a driver host, without the control", [&] { return bare.lisEA(0) >= 0; }, {}},
            {"late-bound LireEA(EA0), DLL surrogate", [&] { return LateBoundLireEA(surrogate.Get()); }, {}},
        };
        for (int round = 0; round < rounds && status == 0; ++round) {
            for (Way& way : ways) {
                // The surrogate's calls cost about ten times more: fewer of them keep the rounds alike.
                const int count = &way == &ways[3] ? std::max(calls / 10, 1) : calls;
                const double ns = NanosecondsPerCall(way.call, count);
                if (ns < 0) {
                    status = Fail(way.name, E_FAIL);
                    break;
                }
                way.rounds.push_back(ns);
            }
        }
        if (status == 0) {
            std::printf("A driver call from a 64-bit host: %d calls per round (%d out of process), %d rounds\n", calls,
                        std::max(calls / 10, 1), rounds);
            std::printf("  %-52s %10s %10s\n", "", "best us", "median us");
            for (const Way& way : ways)
                std::printf("  %-52s %10.1f %10.1f\n", way.name, Best(way.rounds) / 1000, Median(way.rounds) / 1000);
            std::printf("  in process / bare round trip                         %10.2f %10.2f\n",
                        Best(ways[0].rounds) / Best(ways[1].rounds), Median(ways[0].rounds) / Median(ways[1].rounds));
            std::printf("  in process / lisEA without the control               %10.2f %10.2f\n",
                        Best(ways[0].rounds) / Best(ways[2].rounds), Median(ways[0].rounds) / Median(ways[2].rounds));
            std::printf("  DLL surrogate / in process                           %10.2f %10.2f\n",
                        Best(ways[3].rounds) / Best(ways[0].rounds), Median(ways[3].rounds) / Median(ways[0].rounds));
        }
    }
    CoUninitialize();
    return status;
}
