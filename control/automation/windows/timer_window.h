// A hidden message-only window (parent HWND_MESSAGE) that receives a control's window timer and
// the ticks that the measurement clock posts. They come through the message loop of the thread
// that made it, whether or not the control is placed on a form.
#pragma once

#include <windows.h>

#include <cstdint>

namespace nydrax1::timer_window {

// A tick of the measurement clock; WPARAM is the generation of the schedule that posted it.
constexpr UINT kClockTickMessage = WM_APP + 1;

class Listener {
public:
    virtual void OnTimer(UINT_PTR id) = 0;
    virtual void OnClockTick(uint32_t generation) = 0;

protected:
    ~Listener() = default;
};

// Makes the window, bound to listener until it is destroyed. Raises Win32Error on failure.
HWND Create(Listener& listener);

// Removes the window class; called when the module is unloaded.
void UnregisterClass();

}  // namespace nydrax1::timer_window
