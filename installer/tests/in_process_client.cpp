// A 64-bit client of the installed control: creates it by its ProgID in process only
// (CLSCTX_INPROC_SERVER, what a 64-bit form or macro host does) and prints the file that the
// system loaded and the control's reading of its current channel (EA0), or the error that either
// step gives. The installer tests match its output.
//   in_process_client.exe
#include <windows.h>
#include <oleauto.h>

#include <cstdio>

#include "nydra_interfaces.h"

namespace {

int Report(HRESULT hr, const char* what) {
    std::printf("%s: error 0x%08lX\n", what, static_cast<unsigned long>(hr));
    return 1;
}

int Run() {
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"ZAVOVO.nydra", &clsid);
    if (FAILED(hr)) return Report(hr, "ProgID");
    _nydra* control = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID__nydra, reinterpret_cast<void**>(&control));
    if (FAILED(hr)) return Report(hr, "created in process");
    wchar_t path[MAX_PATH] = L"(not loaded)";
    if (const HMODULE module = GetModuleHandleW(L"nydraX1_64.ocx")) GetModuleFileNameW(module, path, MAX_PATH);
    std::printf("loaded: %ls\n", path);
    VARIANT reading;
    VariantInit(&reading);
    hr = control->get_valeur(&reading);
    if (SUCCEEDED(hr) && SUCCEEDED(VariantChangeType(&reading, &reading, 0, VT_I4))) {
        std::printf("read: %ld\n", V_I4(&reading));
    } else {
        std::printf("read: error %lu\n", static_cast<unsigned long>(HRESULT_CODE(hr)));
    }
    VariantClear(&reading);
    control->Release();
    return 0;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const int status = Run();
    CoUninitialize();
    return status;
}
