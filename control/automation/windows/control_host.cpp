#include "control_host.h"

#include <ole2.h>
#include <olectl.h>

#include "automation_error.h"
#include "error_info.h"
#include "process_clock.h"

namespace nydrax1 {
namespace {

// NYDRA_CLOCK=window_timer: the measurement ticks on a window timer, as it did before the process
// clock, so that a benchmark can compare the two in one run. Read at each start, so that one
// process can take turns.
bool WindowTimerAsked() {
    wchar_t value[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"NYDRA_CLOCK", value, ARRAYSIZE(value));
    return length < ARRAYSIZE(value) && lstrcmpiW(value, L"window_timer") == 0;
}

}  // namespace

// Once the clock stopped this control's ticks, nothing is posted to the window it destroys; a
// tick already in the window's queue goes with it.
Win32ControlHost::~Win32ControlHost() {
    if (timer1_on_clock_) process_clock::Instance().Stop(*this);
    if (!timer_window_) return;
    KillTimer(timer_window_.get(), static_cast<UINT_PTR>(HostTimer::kTimer1));
    KillTimer(timer_window_.get(), static_cast<UINT_PTR>(HostTimer::kTimer2));
}

void Win32ControlHost::ShowLabel() {
    if (window_.window()) window_.ShowLabel(label_);
    events_.FaceChanged();
}

void Win32ControlHost::SetLabelCaption(const std::u16string& caption) {
    label_.caption = caption;
    ShowLabel();
}

void Win32ControlHost::SetLabelVisible(bool visible) {
    label_.visible = visible;
    ShowLabel();
}

void Win32ControlHost::SetLabelFontSize(int32_t points) {
    label_.font_hundredths = points * 100;
    ShowLabel();
}

void Win32ControlHost::SetLabelBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    label_.top = top;
    label_.left = left;
    label_.width = width;
    label_.height = height;
    ShowLabel();
}

// Every interval, the same one included, starts the schedule again from now.
void Win32ControlHost::SetTimer1Interval(int32_t milliseconds) {
    if (milliseconds < 0) ThrowInvalidPropertyValue();
    const bool window_timer = milliseconds != 0 && WindowTimerAsked();
    if (!window_timer && timer_window_) KillTimer(timer_window_.get(), static_cast<UINT_PTR>(HostTimer::kTimer1));
    if ((window_timer || milliseconds == 0) && timer1_on_clock_) {
        process_clock::Instance().Stop(*this);
        timer1_on_clock_ = false;
    }
    if (window_timer) {
        if (!SetTimer(TimerWindow(), static_cast<UINT_PTR>(HostTimer::kTimer1), milliseconds, nullptr))
            com::ThrowLastError();
    } else if (milliseconds != 0) {
        TimerWindow();
        timer1_on_clock_ = true;  // before the start, which may fail once the clock knows the control
        process_clock::Instance().Start(*this, static_cast<uint32_t>(milliseconds));
    }
    timer1_interval_ = milliseconds;
}

void Win32ControlHost::SetTimer2Enabled(bool enabled) {
    if (enabled) {
        // Setting a running timer again restarts it.
        if (!SetTimer(TimerWindow(), static_cast<UINT_PTR>(HostTimer::kTimer2), kTimer2Interval, nullptr))
            com::ThrowLastError();
    } else if (timer_window_) {
        KillTimer(timer_window_.get(), static_cast<UINT_PTR>(HostTimer::kTimer2));
    }
    timer2_enabled_ = enabled;
}

// The control setting its own size is a size change like any other.
void Win32ControlHost::SetWidth(int32_t twips) {
    width_ = twips;
    Resized();
}

void Win32ControlHost::SetHeight(int32_t twips) {
    height_ = twips;
    Resized();
}

// A container may answer the request with a size of its own (SetObjectRects inside
// OnPosRectChange): that size is final, and the control does not run its resize again for it, or a
// container that keeps a size below the control's minimum would negotiate without end.
void Win32ControlHost::Resized() {
    const int32_t width = width_, height = height_;
    if (window_.window()) {
        place_.right = place_.left + TwipsToPixelsX(width_);
        place_.bottom = place_.top + TwipsToPixelsY(height_);
        window_.Move(place_);
        events_.PlaceRequested(place_);
    }
    events_.FaceChanged();
    if (width_ != width || height_ != height) return;
    events_.SizeChanged();
}

void Win32ControlHost::CreateWindowIn(HWND parent, const RECT& place) {
    window_.Create(parent, place, label_, back_color_);
    place_ = place;
}

// Sizes compare in pixels: a size in twips that the screen cannot show exactly comes back from
// the container rounded, and is no change.
bool Win32ControlHost::MoveTo(const RECT& place) {
    const bool resized = place.right - place.left != place_.right - place_.left ||
                         place.bottom - place.top != place_.bottom - place_.top;
    place_ = place;
    window_.Move(place_);
    if (resized) {
        width_ = PixelsToTwipsX(place.right - place.left);
        height_ = PixelsToTwipsY(place.bottom - place.top);
        events_.FaceChanged();
    }
    return resized;
}

bool Win32ControlHost::SetSize(int32_t width, int32_t height) {
    if (width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    events_.FaceChanged();
    return true;
}

void Win32ControlHost::SetBackColor(uint32_t color) {
    COLORREF resolved = 0;
    if (FAILED(OleTranslateColor(color, nullptr, &resolved))) ThrowInvalidPropertyValue();
    back_color_ = color;
    window_.SetBackColor(color);
    events_.FaceChanged();
}

HWND Win32ControlHost::TimerWindow() {
    if (!timer_window_) timer_window_.reset(timer_window::Create(*this));
    return timer_window_.get();
}

void Win32ControlHost::OnTimer(UINT_PTR id) {
    if (id == static_cast<UINT_PTR>(HostTimer::kTimer1) || id == static_cast<UINT_PTR>(HostTimer::kTimer2))
        events_.TimerTicked(static_cast<HostTimer>(id));
}

// On the clock's thread, with its lock held.
bool Win32ControlHost::PostTick(uint32_t generation) {
    return PostMessageW(timer_window_.get(), timer_window::kClockTickMessage, generation, 0);
}

// A tick of an earlier interval, or one that arrives after the measurement stopped, is dropped.
void Win32ControlHost::OnClockTick(uint32_t generation) {
    if (process_clock::Instance().TakeTick(*this, generation)) events_.TimerTicked(HostTimer::kTimer1);
}

}  // namespace nydrax1
