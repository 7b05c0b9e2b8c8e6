/*
 * Answers lookups in fixed tables of interface models and plug-in sensors, handing out pointers
 * into static tables that last the whole program, or nullptr when nothing matches.
 */
#include "models.h"

#include <iterator>

namespace nydrasim {
namespace {

// number, name, EA inputs, EAD inputs, counters, block bits, sensors, ranges
constexpr Model kModels[] = {
    {1, "KRT", 8, false, 1, 8, false, false},
    {2, "Selvan", 8, false, 1, 8, true, false},
    {3, "KRV", 12, true, 4, 24, false, true},
    {4, "Selvan 2", 8, false, 2, 8, true, false},
    {5, "KRT 2", 12, false, 3, 10, false, false},
};

constexpr Sensor kCatalogue[] = {
    {1, "voltage", -10.0f, 10.0f, "tension", "U", "V"},
    {2, "temperature", -20.0f, 110.0f, "temp\xE9rature", "T", "\xB0" "C"},
    {3, "pressure", 0.0f, 2000.0f, "pression", "p", "hPa"},
    {4, "light", 0.0f, 10000.0f, "\xE9" "clairement", "E", "lx"},
    {5, "current", -1.0f, 1.0f, "intensit\xE9", "I", "A"},
    {6, "humidity", 0.0f, 100.0f, "humidit\xE9", "HR", "%"},
    {7, "force", -50.0f, 50.0f, "force", "F", "N"},
};

}  // namespace

// Number 0 lies outside kCatalogue, so both find_sensor overloads test for it before searching.
const Sensor kNoSensor = {0, "none", 0.0f, 5.0f, "tension", "U", "V"};

const Model* find_model(int number) {
    for (const Model& model : kModels) {
        if (model.number == number) return &model;
    }
    return nullptr;
}

bool has_analog_input(const Model& model, int channel) {
    if (channel >= 0 && channel < model.analog_inputs) return true;
    // A model with 8 inputs and no extended inputs answers for channels 0 to 7 only; with extended
    // inputs it also answers for 12 to 15.
    return model.extended_inputs && channel >= 12 && channel < 16;
}

uint32_t block_mask(const Model& model) {
    // Widths of 32 or more are handled apart because shifting 1u by 32 is undefined; width 8 gives
    // 0xFF.
    return model.block_bits >= 32 ? 0xFFFFFFFFu : (1u << model.block_bits) - 1u;
}

int range_gain(int range) {
    static constexpr int kGains[kRangeCount] = {1, 2, 5, 10, 20, 50, 100};
    return range >= 0 && range < kRangeCount ? kGains[range] : 1;
}

const Sensor* find_sensor(int number) {
    if (number == 0) return &kNoSensor;
    for (const Sensor& sensor : kCatalogue) {
        if (sensor.number == number) return &sensor;
    }
    return nullptr;
}

const Sensor* find_sensor(std::string_view key) {
    if (key == kNoSensor.key) return &kNoSensor;
    for (const Sensor& sensor : kCatalogue) {
        if (key == sensor.key) return &sensor;
    }
    // A lone digit acts as a catalogue number, so "3" finds the same sensor as its key; "0" is not
    // taken here, and digits without an entry give nullptr.
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '9') return find_sensor(key[0] - '0');
    return nullptr;
}

}  // namespace nydrasim
