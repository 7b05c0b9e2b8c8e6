// Demo_KRT1: the conversion demonstration on input EA0.
#include <ole2.h>
#include <windows.h>

#include "form1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    // The form hosts a control, so OLE must be initialized before any window exists. If that
    // fails, the program ends with code 1.
    if (FAILED(OleInitialize(nullptr))) return 1;
    int exit_code = 1;
    if (demo::Form1::RegisterClass(instance)) {
        HWND form = demo::Form1::Create(instance, show);
        if (form) {
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
                // IsDialogMessageW moves the focus with Tab across the children. The IsWindow
                // check keeps it from using a destroyed form while the loop runs on to WM_QUIT.
                if (IsWindow(form) && IsDialogMessageW(form, &message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            // For WM_QUIT, wParam holds the exit code posted with it.
            exit_code = static_cast<int>(message.wParam);
        }
    }
    OleUninitialize();
    return exit_code;
}
