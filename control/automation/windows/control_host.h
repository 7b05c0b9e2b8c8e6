// The Win32 side of the control's host interface. The label's state and the control's size are
// kept here and shown in the control's own window while it is active in place on a form; the two
// timers tick through a hidden message-only window, so that they run on the thread's message loop
// whether or not the control is on a form: Timer1 is the process's measurement clock, which keeps
// the period (a window timer only when NYDRA_CLOCK asks for one, to compare the two), and Timer2 a
// window timer; the background colour is
// validated by the platform. What concerns COM (notifications, the event, what a tick runs, the
// container's site) goes to the control object through HostEvents.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "com_support.h"
#include "control_window.h"
#include "measurement_clock.h"
#include "timer_window.h"
#include "user_control_host.h"

namespace nydrax1 {

enum class HostTimer { kTimer1 = 1, kTimer2 = 2 };

// What the host hands over to the control object.
class HostEvents {
public:
    virtual void PropertyChanged(const char16_t* name) = 0;
    virtual void RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) = 0;
    // A timer ticked: the control runs the timer's handler.
    virtual void TimerTicked(HostTimer timer) = 0;
    // The control's extent changed: the control runs its resize operation.
    virtual void SizeChanged() = 0;
    // The control changed its own size while on a form: the container hears of the new place.
    virtual void PlaceRequested(const RECT& place) = 0;
    // What the control looks like changed (label, colour or size): views drawn by the container
    // are out of date.
    virtual void FaceChanged() = 0;

protected:
    ~HostEvents() = default;
};

// Label1 as the control sets it.
struct LabelState {
    std::u16string caption = u"EA0 : 000";
    bool visible = true;
    int32_t font_hundredths = 1425;  // of a point: the design font is Arial 14.25 points
    int32_t left = 120, top = 120, width = 1275, height = 330;  // twips
};

class Win32ControlHost final : public UserControlHost, private timer_window::Listener, private timing::TickTarget {
public:
    // Design-time values of the control.
    static constexpr int32_t kDefaultWidth = 3285;   // twips
    static constexpr int32_t kDefaultHeight = 1365;  // twips
    static constexpr uint32_t kDefaultBackColor = 0x80000005;  // COLOR_WINDOW
    static constexpr UINT kTimer2Interval = 2000;              // ms

    explicit Win32ControlHost(HostEvents& events) : events_(events) {}
    ~Win32ControlHost() override;
    Win32ControlHost(const Win32ControlHost&) = delete;
    Win32ControlHost& operator=(const Win32ControlHost&) = delete;

    void PropertyChanged(const char16_t* name) override { events_.PropertyChanged(name); }
    void RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) override {
        events_.RaiseTimerNydra(valeur, valgrandeur, tps);
    }

    void SetLabelCaption(const std::u16string& caption) override;
    bool LabelVisible() override { return label_.visible; }
    void SetLabelVisible(bool visible) override;
    void SetLabelFontSize(int32_t points) override;
    void SetLabelBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;

    int32_t Timer1Interval() override { return timer1_interval_; }
    // A negative interval is refused (error 380); 0 stops the timer.
    void SetTimer1Interval(int32_t milliseconds) override;
    bool Timer2Enabled() override { return timer2_enabled_; }
    void SetTimer2Enabled(bool enabled) override;

    int32_t Width() override { return width_; }
    int32_t Height() override { return height_; }
    void SetWidth(int32_t twips) override;
    void SetHeight(int32_t twips) override;

    // Any valid OLE_COLOR (an RGB value or a system colour); anything else is error 380.
    uint32_t BackColor() override { return back_color_; }
    void SetBackColor(uint32_t color) override;

    const LabelState& label() const { return label_; }

    // In-place activation: the control's window appears at `place` (pixels) in parent.
    void CreateWindowIn(HWND parent, const RECT& place);
    void DestroyWindow() { window_.Destroy(); }
    HWND window() const { return window_.window(); }
    // The container's rectangle for the control, in pixels; true when its size changed.
    bool MoveTo(const RECT& place);
    // Shows only the part of the window inside `clip` (the container's visible area, pixels).
    void ClipTo(const RECT& clip) { window_.Clip(place_, clip); }
    // The size given by the container's extent or the saved settings, in twips; true when it
    // changed.
    bool SetSize(int32_t width, int32_t height);

private:
    void OnTimer(UINT_PTR id) override;
    void OnClockTick(uint32_t generation) override;
    bool PostTick(uint32_t generation) override;
    HWND TimerWindow();
    void ShowLabel();
    // The size that the control set itself: the window and the container follow, then the
    // control runs its resize operation again.
    void Resized();

    HostEvents& events_;
    LabelState label_;
    int32_t timer1_interval_ = 0;
    bool timer1_on_clock_ = false;  // or on a window timer, when NYDRA_CLOCK asked for one
    bool timer2_enabled_ = false;
    int32_t width_ = kDefaultWidth;
    int32_t height_ = kDefaultHeight;
    uint32_t back_color_ = kDefaultBackColor;
    RECT place_ = {};                // pixels, in the container's window, while in place
    ControlWindow window_;
    com::unique_hwnd timer_window_;  // made at the first timer start; the clock posts to it
};

}  // namespace nydrax1
