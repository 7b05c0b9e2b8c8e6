// Test doubles for the control's surroundings: a driver library whose results each test sets and
// that records every call, a hand-set clock, a container that records what it is told, and a
// property set in memory. Driver calls and container calls go to one log, so that tests can
// check their order.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../automation_error.h"
#include "../clock.h"
#include "driver/driver_api.h"
#include "../property_set.h"
#include "../user_control_host.h"

namespace nydrax1 {

using CallLog = std::vector<std::string>;

class FakeDriverApi : public DriverApi {
public:
    explicit FakeDriverApi(CallLog& log) : log_(log) {}

    // Results.
    int16_t model = 1;
    std::string identification = "NYDRA KRT";  // written with its NUL by Connecter
    int32_t reading = 0;                        // lisEA, lisEBBloc, lisEF
    int16_t result16 = 0;                       // lisEB, outputs, MonopoliserNydra
    int32_t result32 = 0;                       // emets, recois, LibererNydra
    std::string reply;                          // written over the start of emets/recois buffers
    struct Sensor {
        bool writes = true;
        float minimum = 0, maximum = 0;
        std::string quantity, symbol, unit;     // written as they are, NULs included
    } sensor;
    std::set<std::string> missing;              // entry points that raise error 453
    std::function<void()> on_reading;           // runs inside each reading call

    // What the library was handed.
    std::string last_buffer;                    // bytes before the NUL of the last text buffer
    std::size_t last_buffer_size = 0;           // bytes up to and including that NUL
    std::size_t last_exchange_length = 0;       // the room emets/recois were told they have
    float sensor_bounds_in[2] = {};

    int16_t Connecter(char* identification_buffer) override;
    int16_t Deconnecter() override;
    int32_t lisEA(int16_t channel) override;
    int32_t lisEBBloc() override;
    int32_t lisEF(int16_t counter) override;
    int16_t lisEB(int16_t input) override;
    int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity,
                              char* symbol, char* unit) override;
    int16_t calibreKRV(int16_t channel, int16_t range) override;
    int16_t MetsSB(int16_t output, int16_t value) override;
    int16_t MetsSA(int16_t output, int16_t value) override;
    int16_t MetsSBloc(int32_t value) override;
    int32_t emets(char* command, int32_t count, std::size_t length) override;
    int32_t recois(char* buffer, int32_t count, std::size_t length) override;
    int16_t MonopoliserNydra() override;
    int32_t LibererNydra() override;
    int16_t vide_tampon() override;
    int16_t version(char* text, int32_t size) override;

private:
    void Call(const std::string& entry, const std::string& arguments = "");
    int32_t Read();
    void Remember(const char* buffer);
    int32_t Exchange(const char* entry, char* buffer, int32_t count, std::size_t length);

    CallLog& log_;
};

class FakeClock : public Clock {
public:
    int32_t now = 0;
    int32_t timeGetTime() override { return now; }
};

class RecordingHost : public UserControlHost {
public:
    explicit RecordingHost(CallLog& log) : log_(log) {}

    std::string caption = "EA0 : 000";
    bool label_visible = true;
    int32_t font_size = 14;
    int32_t label_bounds[4] = {120, 120, 1275, 330};
    int32_t timer1_interval = 0;
    bool timer2_enabled = false;
    int32_t width = 3285, height = 1365;
    uint32_t back_color = 0x80000005;
    std::function<void(int32_t*, float*, int32_t*)> on_timer_nydra;
    std::function<void()> on_size_change;

    void PropertyChanged(const char16_t* name) override;
    void RaiseTimerNydra(int32_t* valeur, float* valgrandeur, int32_t* tps) override;
    void SetLabelCaption(const std::u16string& text) override;
    bool LabelVisible() override { return label_visible; }
    void SetLabelVisible(bool visible) override { label_visible = visible; }
    void SetLabelFontSize(int32_t points) override { font_size = points; }
    void SetLabelBounds(int32_t left, int32_t top, int32_t w, int32_t h) override;
    int32_t Timer1Interval() override { return timer1_interval; }
    void SetTimer1Interval(int32_t milliseconds) override;
    bool Timer2Enabled() override { return timer2_enabled; }
    void SetTimer2Enabled(bool enabled) override;
    int32_t Width() override { return width; }
    int32_t Height() override { return height; }
    void SetWidth(int32_t twips) override;
    void SetHeight(int32_t twips) override;
    uint32_t BackColor() override { return back_color; }
    void SetBackColor(uint32_t color) override;

private:
    CallLog& log_;
};

// A property set whose container refuses every value written.
class RefusingPropertySet : public PropertySet {
public:
    void Write(const char16_t*, const PropertyValue&) override { ThrowInvalidPropertyValue(); }
};

std::string Narrow(const std::u16string& text);

}  // namespace nydrax1
