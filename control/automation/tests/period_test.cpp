// The period of the periodic measurement as a host sees it: a client counting TimerNydra by the
// times (Temps) that the events carry. The machine may stall a process for 50 to 100 ms, so the
// periods skipped are reported, not bounded; what must hold is the schedule: ticks on whole
// periods from the moment the interval was set, no drift, no burst after a late tick.
//
// Needs the server registered (ctest fixture nydraX1.registered). NYDRA_PERIOD_SECONDS sets the
// length of each run (10 s unless set).
#include <windows.h>
#include <ocidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <vector>

#include "test_support.h"

namespace nydra_test {
namespace {

class TimesSink final : public EventSinkBase {
public:
    TimesSink() : EventSinkBase(0) {}
    std::vector<long> times;
    std::function<void()> on_timer;

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != kDispidTimerNydra || params->cArgs != 3 || V_VT(&params->rgvarg[0]) != (VT_BYREF | VT_I4))
            return S_OK;
        times.push_back(*V_I4REF(&params->rgvarg[0]));
        if (on_timer) on_timer();
        return S_OK;
    }
};

struct PeriodFigures {
    size_t events = 0;
    long skipped = 0;          // periods without a tick
    long schedule_count = 0;   // the events plus the periods skipped
    long first_index = 0;      // the first tick's period
    double mean_step = 0;      // ms
    long p50 = 0, p99 = 0, max_step = 0;
    long median_phase_error = 0;  // ms between a tick's phase in its period and the usual phase
};

// Each tick's time is taken at its nearest whole period from the start: a step of two periods or
// more skipped the periods between, and a late tick and the one after it share their periods.
PeriodFigures Figures(const std::vector<long>& times, long period) {
    PeriodFigures figures;
    figures.events = times.size();
    std::vector<long> steps, phases;
    for (size_t i = 0; i < times.size(); ++i) {
        const long index = (times[i] + period / 2) / period;
        phases.push_back(times[i] % period);
        if (i == 0) {
            figures.first_index = index;
            continue;
        }
        steps.push_back(times[i] - times[i - 1]);
        figures.skipped += index - (times[i - 1] + period / 2) / period - 1;
    }
    figures.schedule_count = long(times.size()) + figures.skipped;
    std::sort(steps.begin(), steps.end());
    // Ticks come a constant time after their due times (the calls that set the interval, the
    // timer's wake-up): what must not grow is the spread around that phase.
    std::vector<long> sorted_phases = phases, phase_errors;
    std::sort(sorted_phases.begin(), sorted_phases.end());
    const long usual_phase = sorted_phases[sorted_phases.size() / 2];
    for (long phase : phases) {
        const long distance = std::labs(phase - usual_phase);
        phase_errors.push_back(std::min(distance, period - distance));
    }
    std::sort(phase_errors.begin(), phase_errors.end());
    if (!steps.empty()) {
        figures.mean_step = double(times.back() - times.front()) / double(steps.size());
        figures.p50 = steps[steps.size() / 2];
        figures.p99 = steps[steps.size() * 99 / 100];
        figures.max_step = steps.back();
    }
    figures.median_phase_error = phase_errors[phase_errors.size() / 2];
    return figures;
}

class Period : public ::testing::TestWithParam<long> {
protected:
    void SetUp() override {
        CLSID clsid = GUID_NULL;
        ASSERT_EQ(CLSIDFromProgID(L"ZAVOVO.nydra", &clsid), S_OK) << "the server is registered";
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dispatch_)), S_OK);
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(dispatch_.As(&container), S_OK);
        ASSERT_EQ(container->FindConnectionPoint(DIID___nydra, &point_), S_OK);
        sink_.Attach(new TimesSink);
        sink_->AddRef();
        ASSERT_EQ(point_->Advise(sink_.Get(), &cookie_), S_OK);
        const char* seconds = std::getenv("NYDRA_PERIOD_SECONDS");
        run_ms_ = (seconds ? std::atol(seconds) : 10) * 1000;
    }
    void TearDown() override {
        if (point_) point_->Unadvise(cookie_);
    }

    // Measures every `period` ms for the run's length, from Temps 0 at the interval's start, and
    // stops at the first tick past the run's end.
    PeriodFigures Measure(long period) {
        EXPECT_EQ(Let(dispatch_.Get(), kDispidTemps, Variant(0L)).hr, S_OK);
        EXPECT_EQ(Let(dispatch_.Get(), kDispidInterval, Variant(period)).hr, S_OK);
        EXPECT_TRUE(PumpMessagesUntil([&] { return !sink_->times.empty() && sink_->times.back() >= run_ms_; },
                                      DWORD(run_ms_) + 10000));
        EXPECT_EQ(Let(dispatch_.Get(), kDispidInterval, Variant(0L)).hr, S_OK);
        const PeriodFigures figures = Figures(sink_->times, period);
        std::printf("%ld ms for %ld s: %zu events, %ld periods skipped; step mean %.2f ms, p50 %ld, p99 %ld, "
                    "max %ld; median phase error %ld ms\n",
                    period, run_ms_ / 1000, figures.events, figures.skipped, figures.mean_step, figures.p50,
                    figures.p99, figures.max_step, figures.median_phase_error);
        return figures;
    }

    ComPtr<IDispatch> dispatch_;
    ComPtr<IConnectionPoint> point_;
    ComPtr<TimesSink> sink_;
    DWORD cookie_ = 0;
    long run_ms_ = 10000;
};

TEST_P(Period, TicksKeepThePeriodWithoutDrift) {
    const long period = GetParam();
    const PeriodFigures figures = Measure(period);
    ASSERT_GE(figures.events, 2u);
    // The events and the skipped periods account for every period up to the last tick, give or
    // take the last one; most periods have their tick, whatever stalls the machine had.
    const long last_index = (sink_->times.back() + period / 2) / period;
    EXPECT_NEAR(figures.first_index - 1 + figures.schedule_count, last_index, 1);
    EXPECT_GE(long(figures.events), last_index / 2);
    EXPECT_NEAR(figures.p50, period, 1);
    // Ticks keep their phase: those of a timer re-armed from each tick drift, and their phases
    // spread over the whole period.
    EXPECT_LE(figures.median_phase_error, 2);
}

INSTANTIATE_TEST_SUITE_P(Intervals, Period, ::testing::Values(10L, 20L, 50L));

// A handler that holds the thread for 2.5 periods every 20th tick gets one tick as soon as it
// returns (the periods it missed are skipped, not replayed), and the next one at its due time.
TEST_F(Period, AHostThatBlocksGetsOneTickAfterwardsAndNoBurst) {
    const long period = 20;
    sink_->on_timer = [&] {
        if (sink_->times.size() % 20 == 0) Sleep(DWORD(period * 5 / 2));
    };
    const PeriodFigures figures = Measure(period);
    EXPECT_NEAR(figures.first_index - 1 + figures.schedule_count, (sink_->times.back() + period / 2) / period, 1);
    EXPECT_GE(figures.skipped, long(figures.events / 20) / 2) << "the blocks skipped periods";
    EXPECT_LE(figures.median_phase_error, 2);
    const std::vector<long>& times = sink_->times;
    for (size_t i = 2; i < times.size(); ++i)
        EXPECT_FALSE(times[i] - times[i - 1] < period / 2 && times[i - 1] - times[i - 2] < period / 2)
            << "a burst of ticks at " << times[i];
}

}  // namespace
}  // namespace nydra_test
