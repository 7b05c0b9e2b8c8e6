// The five interface models, their channels, and the catalogue of plug-in sensors of the Selvan
// models.
#pragma once

#include <cstdint>
#include <string_view>

namespace nydrasim {

struct Model {
    int16_t number;
    const char* name;
    int analog_inputs;     // EA0 .. EA(n-1)
    bool extended_inputs;  // EAD0 .. EAD3, read as analog channels 12 to 15
    int counters;          // EF0 .. EF(n-1)
    int block_bits;        // width of the binary input block, and number of binary outputs
    bool sensors;          // plug-in sensors identified by IdentifierCapteur
    bool ranges;           // input ranges set by calibreKRV
};

// Analog outputs SA0 and SA1 on every model.
constexpr int kAnalogOutputs = 2;
constexpr int kAnalogChannels = 16;  // channel codes 0 to 15
constexpr int kCounterChannels = 4;
constexpr int kSensorChannels = 8;   // sensors plug into EA0 to EA7

// nullptr for 0 (no interface) and any other number.
const Model* find_model(int number);

bool has_analog_input(const Model& model, int channel);
uint32_t block_mask(const Model& model);

// Input ranges of the KRV, by range code 0 to 6: +-10 V, 5 V, 2 V, 1 V, 0.5 V, 0.2 V, 0.1 V.
constexpr int kRangeCount = 7;
// Gain of each range relative to +-10 V.
int range_gain(int range);

struct Sensor {
    int16_t number;   // 1 and up; IdentifierCapteur returns it
    const char* key;  // name in NYDRA_SIM
    float minimum;
    float maximum;
    const char* quantity;  // Windows-1252 bytes
    const char* symbol;
    const char* unit;
};

// What a Selvan input reports with no sensor plugged in: the bare 0 to 5 V input.
extern const Sensor kNoSensor;

// nullptr when unknown; number 0 gives kNoSensor.
const Sensor* find_sensor(int number);
// "none" gives kNoSensor; a catalogue key or a catalogue number gives its sensor.
const Sensor* find_sensor(std::string_view key);

}  // namespace nydrasim
