// Cost of one periodic measurement (a Timer1 tick) and of one LireEA through the control's core,
// with a driver, clock and container that do nothing, so that only the core is measured; and of
// LireEA with the trace of the driver's calls switched on.
#include <benchmark/benchmark.h>

#include <sstream>

#include "../nydra.h"
#include "trace/trace.h"
#include "trace/tracing_driver_api.h"
#include "../tests/windows1252_code_page.h"

namespace nydrax1 {
namespace {

class IdleDriverApi : public DriverApi {
public:
    int16_t Connecter(char*) override { return 1; }
    int16_t Deconnecter() override { return 0; }
    int32_t lisEA(int16_t channel) override { return 1000 + channel; }
    int32_t lisEBBloc() override { return 0; }
    int32_t lisEF(int16_t) override { return 0; }
    int16_t lisEB(int16_t) override { return 0; }
    int16_t IdentifierCapteur(int16_t, float*, float*, char*, char*, char*) override { return 0; }
    int16_t calibreKRV(int16_t, int16_t) override { return 0; }
    int16_t MetsSB(int16_t, int16_t) override { return 0; }
    int16_t MetsSA(int16_t, int16_t) override { return 0; }
    int16_t MetsSBloc(int32_t) override { return 0; }
    int32_t emets(char*, int32_t, std::size_t) override { return 0; }
    int32_t recois(char*, int32_t, std::size_t) override { return 0; }
    int16_t MonopoliserNydra() override { return 0; }
    int32_t LibererNydra() override { return 0; }
    int16_t vide_tampon() override { return 0; }
    int16_t version(char*, int32_t) override { return 0; }
};

class IdleClock : public Clock {
public:
    int32_t timeGetTime() override { return ++now_; }

private:
    int32_t now_ = 0;
};

class IdleHost : public UserControlHost {
public:
    void PropertyChanged(const char16_t*) override {}
    void RaiseTimerNydra(int32_t*, float*, int32_t*) override {}
    void SetLabelCaption(const std::u16string&) override {}
    bool LabelVisible() override { return true; }
    void SetLabelVisible(bool) override {}
    void SetLabelFontSize(int32_t) override {}
    void SetLabelBounds(int32_t, int32_t, int32_t, int32_t) override {}
    int32_t Timer1Interval() override { return 100; }
    void SetTimer1Interval(int32_t) override {}
    bool Timer2Enabled() override { return false; }
    void SetTimer2Enabled(bool) override {}
    int32_t Width() override { return 3285; }
    int32_t Height() override { return 1365; }
    void SetWidth(int32_t) override {}
    void SetHeight(int32_t) override {}
    uint32_t BackColor() override { return 0; }
    void SetBackColor(uint32_t) override {}
};

struct IdleControl {
    IdleDriverApi api;
    TracingDriverApi traced{api};
    Windows1252CodePage code_page;
    // The ocx decorates the driver only while the trace's driver channel is on.
    Driver driver;
    IdleClock clock;
    IdleHost host;
    nydra control{driver, clock, host, code_page};

    explicit IdleControl(bool tracing = false) : driver(tracing ? static_cast<DriverApi&>(traced) : api, code_page) {
        control.InitProperties();
        control.UserControl_Resize();  // connects and calibrates
    }
};

void Timer1Tick(benchmark::State& state) {
    IdleControl idle;
    for (auto _ : state) idle.control.Timer1_Timer();
    benchmark::DoNotOptimize(idle.control.get_valgrandeur());
}
BENCHMARK(Timer1Tick);

void LireEA(benchmark::State& state) {
    IdleControl idle;
    for (auto _ : state) benchmark::DoNotOptimize(idle.control.LireEA(0));
}
BENCHMARK(LireEA);

// The trace switched on (each driver call a line, here into a discarded stream), against the
// two above, which run with it off.
void LireEATraced(benchmark::State& state) {
    std::ostringstream discarded;
    trace::RedirectForTesting(trace::kDriver, &discarded);
    {
        IdleControl idle(/*tracing=*/true);
        for (auto _ : state) {
            benchmark::DoNotOptimize(idle.control.LireEA(0));
            if (discarded.tellp() > (1 << 20)) discarded.str(std::string());
        }
    }
    trace::RedirectForTesting(0, nullptr);
}
BENCHMARK(LireEATraced);

}  // namespace
}  // namespace nydrax1

BENCHMARK_MAIN();
