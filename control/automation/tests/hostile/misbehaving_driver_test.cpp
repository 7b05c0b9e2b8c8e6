// A driver that misbehaves, through the stand-in driver's settings: every reading failing, texts
// filled to the last byte without a NUL, bounds NaN, infinite or huge from IdentifierCapteur, a
// Connecter that returns values outside 0 to 5. Each case runs in a process of its own, as a host
// with that driver: the control answers each call with its result or a clear automation error,
// and the host runs to its end.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

constexpr HRESULT kOverflow = 0x800A0006;

// One late-bound call and what it gives: S_OK and the result shown as Show() does (nullptr: not
// checked), or the automation error in EXCEPINFO. `text` is the by-reference text of emettre and
// recevoir, `text_after` what the call leaves in it.
struct Step {
    DISPID id;
    WORD flags;
    std::vector<long> arguments;
    HRESULT scode;
    const wchar_t* shown;
    const wchar_t* text = nullptr;
    const wchar_t* text_after = nullptr;
};

struct MisbehaviourCase {
    const char* name;
    const wchar_t* settings;  // NYDRA_SIM
    std::vector<Step> steps;
};

constexpr WORD kGet = DISPATCH_PROPERTYGET;
constexpr WORD kCall = DISPATCH_METHOD;

std::wstring Tildes(const wchar_t* text, size_t length) {
    std::wstring padded = text;
    padded.resize(length, L'~');
    return padded;
}

const std::vector<MisbehaviourCase>& Cases() {
    static const std::wstring rom = L"BSTR:" + Tildes(L"NYDRASelvan(simulation)v1.0", 197);
    static const std::wstring quantity = L"BSTR:" + Tildes(L"tension", 50);
    static const std::wstring unit = L"BSTR:" + Tildes(L"V", 20);
    static const std::wstring symbol = L"BSTR:" + Tildes(L"U", 20);
    static const std::vector<MisbehaviourCase> cases = {
        {"every_reading_fails", L"model=1;fail_every=1",
         {{kDispidLireEA, kCall, {0}, S_OK, L"I4:-1"},
          {kDispidTypeNydra, kGet, {}, S_OK, L"I4:-1"},
          {kDispidValeur, kGet, {}, S_OK, L"I4:-1"},
          {kDispidUserControlResize, kCall, {}, S_OK, L"EMPTY:"},
          {kDispidLireEBloc, kCall, {}, S_OK, L"I4:-1"},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:-1"}}},
        {"texts_full_without_nul", L"model=2;texts=full;ea0=const:1234",
         {{kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"},
          {kDispidROM, kGet, {}, S_OK, rom.c_str()},
          {kDispidValeur, kGet, {}, S_OK, L"I4:1234"},
          {kDispidNomGrandeur, kGet, {}, S_OK, quantity.c_str()},
          {kDispidNomUnite, kGet, {}, S_OK, unit.c_str()},
          {kDispidNomSymbole, kGet, {}, S_OK, symbol.c_str()},
          {kDispidCalMax, kGet, {}, S_OK, L"R4:10"},
          {kDispidEmettre, kCall, {4}, S_OK, L"I4:4", L"ID?\r", L"ID?\r"},
          // Space(10) and 80: the driver writes 80 bytes, the text keeps its 10 characters.
          {kDispidRecevoir, kCall, {80}, S_OK, L"I4:31", L"          ", L"NYDRA Selv"},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"}}},
        {"sensor_bounds_nan", L"model=2;sensor_bounds=nan:5;ea0=const:1234",
         {{kDispidValeur, kGet, {}, kOverflow, nullptr},
          {kDispidUserControlResize, kCall, {}, kOverflow, nullptr},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"}}},
        {"sensor_bounds_infinite", L"model=4;sensor_bounds=-inf:inf;ea0=const:1234",
         {{kDispidValeur, kGet, {}, kOverflow, nullptr},
          {kDispidUserControlResize, kCall, {}, kOverflow, nullptr},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"}}},
        {"sensor_bounds_huge", L"model=2;sensor_bounds=-3e38:3e38;ea0=const:1234",
         {{kDispidValeur, kGet, {}, S_OK, L"I4:1234"},
          {kDispidCalMin, kGet, {}, S_OK, L"R4:-3E+38"},
          {kDispidCalMax, kGet, {}, S_OK, L"R4:3E+38"},
          {kDispidValgrandeur, kGet, {}, S_OK, nullptr},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"}}},
        {"connecter_returns_7", L"model=1;connect_result=7;ea0=const:1234",
         {{kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"},
          {kDispidTypeNydra, kGet, {}, S_OK, L"I4:7"},
          {kDispidValeur, kGet, {}, S_OK, L"I4:1234"},
          {kDispidCalMax, kGet, {}, S_OK, L"R4:5"},
          {kDispidVoie, DISPATCH_PROPERTYPUT, {16}, S_OK, L"EMPTY:"},
          {kDispidNomSymbole, kGet, {}, S_OK, L"BSTR:F"},
          {kDispidCalMax, kGet, {}, S_OK, L"R4:5"}}},
        {"connecter_returns_negative", L"model=1;connect_result=-300;ea0=const:1234",
         {{kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"},
          {kDispidTypeNydra, kGet, {}, S_OK, L"I4:-300"},
          {kDispidValeur, kGet, {}, S_OK, L"I4:1234"},
          {kDispidCalMax, kGet, {}, S_OK, L"R4:5"},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"}}},
        {"connecter_returns_32767", L"model=1;connect_result=32767;ea0=const:1234",
         {{kDispidValeur, kGet, {}, S_OK, L"I4:1234"},
          {kDispidTypeNydra, kGet, {}, S_OK, L"I4:32767"},
          {kDispidUserControlResize, kCall, {}, S_OK, L"EMPTY:"},
          {kDispidLireEA, kCall, {0}, S_OK, L"I4:1234"}}},
    };
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<MisbehaviourCase>& info) { return info.param.name; }

// --- In the case's own process: the host's calls ---------------------------------------------

class MisbehavingDriverHost : public ::testing::TestWithParam<MisbehaviourCase> {};

// Disabled in a plain run: the test below runs it, one case per process.
TEST_P(MisbehavingDriverHost, DISABLED_Calls) {
    CLSID clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK) << "the server is registered";
    ComPtr<IDispatch> control;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&control)), S_OK);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        std::vector<Variant> arguments;
        BSTR text = step.text ? SysAllocString(step.text) : nullptr;
        if (step.text) {  // ch by reference, then n
            Variant reference;
            V_VT(&reference) = VT_BYREF | VT_BSTR;
            V_BSTRREF(&reference) = &text;
            arguments.push_back(std::move(reference));
        }
        for (const long argument : step.arguments) arguments.emplace_back(argument);
        const Call call = step.flags == DISPATCH_PROPERTYPUT
                              ? Let(control.Get(), step.id, std::move(arguments.front()))
                              : Invoke(control.Get(), step.id, step.flags, std::move(arguments));
        if (step.scode == S_OK) {
            EXPECT_EQ(call.hr, S_OK) << call.description;
            if (step.shown) {
                EXPECT_EQ(Show(call.result), step.shown);
            }
        } else {
            EXPECT_EQ(call.hr, DISP_E_EXCEPTION);
            EXPECT_EQ(call.scode, step.scode);
            EXPECT_FALSE(call.description.empty());
        }
        if (step.text_after) {
            EXPECT_EQ(std::wstring(text, SysStringLen(text)), step.text_after);
        }
        SysFreeString(text);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MisbehavingDriverHost, ::testing::ValuesIn(Cases()), CaseName);

// --- Here: each case as a host process of its own --------------------------------------------

// Runs one test of this program in a new process with NYDRA_SIM set; returns its exit code and
// its report (gtest's XML).
DWORD RunHost(const std::string& test, const std::wstring& settings, std::string* report) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring xml = std::wstring(folder) + L"nydra_misbehaving_" + std::to_wstring(GetCurrentProcessId()) + L".xml";
    DeleteFileW(xml.c_str());
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_also_run_disabled_tests --gtest_filter=" +
                           std::wstring(test.begin(), test.end()) + L" --gtest_output=xml:" + xml;
    SetEnvironmentVariableW(L"NYDRA_SIM", settings.c_str());  // the driver reads it at its first call
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    SetEnvironmentVariableW(L"NYDRA_SIM", nullptr);
    if (!started) return ~0u;
    DWORD code = ~0u;
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream file(std::string(xml.begin(), xml.end()));  // the temporary folder's path is ASCII
    std::ostringstream text;
    text << file.rdbuf();
    *report = text.str();
    DeleteFileW(xml.c_str());
    return code;
}

class MisbehavingDriver : public ::testing::TestWithParam<MisbehaviourCase> {};

TEST_P(MisbehavingDriver, HostGetsResultsOrClearErrorsAndKeepsRunning) {
    std::string report;
    const std::string test = std::string("Cases/MisbehavingDriverHost.DISABLED_Calls/") + GetParam().name;
    EXPECT_EQ(RunHost(test, GetParam().settings, &report), 0u) << "the host process did not end normally";
    EXPECT_NE(report.find("tests=\"1\" failures=\"0\""), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, MisbehavingDriver, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace nydra_test
