// What the control needs from its container and from its own window: the property-changed
// notification, the event, the label, the two timers, the control's size and background colour.
// Every call may fail by raising an AutomationError; the control's operation then stops there.
#pragma once

#include <cstdint>
#include <string>

namespace nydrax1 {

class UserControlHost {
public:
    virtual ~UserControlHost() = default;

    // Tells the container that the property with this name changed (names are matched to
    // members without regard to case).
    virtual void PropertyChanged(const char16_t* name) = 0;

    // Raises TimerNydra; the three arguments are by reference and a handler may assign them.
    virtual void RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) = 0;

    virtual void SetLabelCaption(const std::u16string& caption) = 0;
    virtual bool LabelVisible() = 0;
    virtual void SetLabelVisible(bool visible) = 0;
    virtual void SetLabelFontSize(int32_t points) = 0;
    // Position and size in twips, applied in the order top, left, width, height.
    virtual void SetLabelBounds(int32_t left, int32_t top, int32_t width, int32_t height) = 0;

    // Timer1 measures periodically; an interval of 0 stops it.
    virtual int32_t Timer1Interval() = 0;
    virtual void SetTimer1Interval(int32_t milliseconds) = 0;
    // Timer2 re-identifies the sensor every 2000 ms while enabled.
    virtual bool Timer2Enabled() = 0;
    virtual void SetTimer2Enabled(bool enabled) = 0;

    // The control's size in twips. Setting it is a size change of its own.
    virtual int32_t Width() = 0;
    virtual int32_t Height() = 0;
    virtual void SetWidth(int32_t twips) = 0;
    virtual void SetHeight(int32_t twips) = 0;

    // OLE_COLOR: 0x00BBGGRR, or 0x80000000 + a system colour index.
    virtual uint32_t BackColor() = 0;
    virtual void SetBackColor(uint32_t color) = 0;
};

}  // namespace nydrax1
