// The stand-in driver's NYDRA_SIM settings, as any environment may hold them: the parser keeps
// every value within its documented bounds and reports what it ignores, and a simulator made from
// them answers every function within its buffers. The input's first line is the settings; the
// rest is commands for emets, read back with recois.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/fake_host.h"
#include "settings.h"
#include "simulator.h"

using namespace nydrasim;

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckBounds(const Settings& settings) {
    Check(settings.model >= 0 && settings.model <= 5);
    Check(settings.latency_ms <= 60000);
    for (const Signal& signal : settings.analog) {
        Check(signal.low <= signal.high);
        if (signal.kind == Signal::Kind::sine || signal.kind == Signal::Kind::triangle)
            Check(signal.period_ms >= 1 && signal.period_ms <= 86400000);
        if (signal.kind == Signal::Kind::analog_output) Check(signal.output >= 0 && signal.output < kAnalogOutputs);
    }
    for (const int sensor : settings.sensors) Check(find_sensor(sensor) != nullptr);
    Check(!settings.replug_after || *settings.replug_after >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::string text = input.substr(0, line_end);
    const std::string commands = line_end == std::string::npos ? "" : input.substr(line_end + 1);

    const ParsedSettings parsed = parse_settings(text);
    CheckBounds(parsed.settings);

    FakeHost host;
    Simulator simulator(text, host);
    Check(host.reports.size() == parsed.problems.size());
    char identification[kIdentificationSize + 1] = {};
    Check(simulator.Connecter(identification) <= 5);
    Check(identification[kIdentificationSize] == '\0');
    for (int16_t channel = -1; channel <= 21; ++channel) {
        host.now += 37;
        const int32_t raw = simulator.lisEA(channel);
        Check(raw <= 65535);
        Check(simulator.lisEF(channel) <= 65535);
        Check(simulator.lisEB(channel) <= 1);
        float minimum = 0, maximum = 0;
        char quantity[kQuantitySize + 1] = {}, symbol[kSymbolSize + 1] = {}, unit[kUnitSize + 1] = {};
        simulator.IdentifierCapteur(channel, &minimum, &maximum, quantity, symbol, unit);
        Check(quantity[kQuantitySize] == '\0' && symbol[kSymbolSize] == '\0' && unit[kUnitSize] == '\0');
        simulator.calibreKRV(channel, static_cast<int16_t>(channel % 8));
    }
    Check(simulator.lisEBBloc() <= 0xFFFFFF);

    std::vector<char> command(commands.begin(), commands.end());
    command.push_back('\0');
    simulator.emets(command.data(), static_cast<int32_t>(commands.size()));
    std::vector<char> reply(64, ' ');
    reply.push_back('\0');
    while (simulator.recois(reply.data(), 64) > 0) Check(reply[64] == '\0');
    return 0;
}
