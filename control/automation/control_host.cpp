/*
 * Keeps the control's host-side state (label bounds, extent in twips, back colour, two timers) and
 * reports changes as host events. Timers run on a timer window that the first StartTimer creates.
 * Their WM_TIMER ids come back through OnTimer and are forwarded as TimerTicked. Each setter
 * validates or starts its timer before storing, so a thrown error leaves the stored value
 * unchanged.
 */
#include "control_host.h"

#include <ole2.h>
#include <olectl.h>

#include "automation_error.h"
#include "error_info.h"

namespace nydrax1 {

Win32ControlHost::~Win32ControlHost() {
    // No window means no timer was ever started, so there is nothing to kill.
    if (!timer_window_) return;
    KillTimer(timer_window_.get(), static_cast<UINT_PTR>(HostTimer::kTimer1));
    KillTimer(timer_window_.get(), static_cast<UINT_PTR>(HostTimer::kTimer2));
}

void Win32ControlHost::SetLabelBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    label_.top = top;
    label_.left = left;
    label_.width = width;
    label_.height = height;
}

void Win32ControlHost::SetTimer1Interval(int32_t milliseconds) {
    // Negative intervals are rejected and 0 stops timer 1. For example, 250 starts it with a 250
    // ms period.
    if (milliseconds < 0) ThrowInvalidPropertyValue();
    if (milliseconds == 0)
        StopTimer(HostTimer::kTimer1);
    else
        StartTimer(HostTimer::kTimer1, static_cast<UINT>(milliseconds));
    timer1_interval_ = milliseconds;
}

void Win32ControlHost::SetTimer2Enabled(bool enabled) {
    if (enabled)
        StartTimer(HostTimer::kTimer2, kTimer2Interval);
    else
        StopTimer(HostTimer::kTimer2);
    timer2_enabled_ = enabled;
}

// Without a container the new extent is taken as it is; changing it is a size change.
void Win32ControlHost::SetWidth(int32_t twips) {
    width_ = twips;
    events_.SizeChanged();
}

void Win32ControlHost::SetHeight(int32_t twips) {
    height_ = twips;
    events_.SizeChanged();
}

void Win32ControlHost::SetBackColor(uint32_t color) {
    COLORREF resolved = 0;
    // The colour is only checked for translatability; the caller's OLE_COLOR is stored, not the
    // resolved COLORREF.
    if (FAILED(OleTranslateColor(color, nullptr, &resolved))) ThrowInvalidPropertyValue();
    back_color_ = color;
}

void Win32ControlHost::StartTimer(HostTimer timer, UINT milliseconds) {
    // The window is created lazily, so StopTimer before any start does nothing.
    if (!timer_window_) timer_window_.reset(timer_window::Create(*this));
    // Setting a running timer again restarts it with the new period.
    if (!SetTimer(timer_window_.get(), static_cast<UINT_PTR>(timer), milliseconds, nullptr)) com::ThrowLastError();
}

void Win32ControlHost::StopTimer(HostTimer timer) {
    if (timer_window_) KillTimer(timer_window_.get(), static_cast<UINT_PTR>(timer));
}

void Win32ControlHost::OnTimer(UINT_PTR id) {
    // The HostTimer values double as timer ids, so a matching id casts back to its enumerator; any
    // other id is ignored.
    if (id == static_cast<UINT_PTR>(HostTimer::kTimer1) || id == static_cast<UINT_PTR>(HostTimer::kTimer2))
        events_.TimerTicked(static_cast<HostTimer>(id));
}

}  // namespace nydrax1
