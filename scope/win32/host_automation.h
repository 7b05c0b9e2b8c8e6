// The container's automation helpers under the names nydraScope's window uses: the control's
// properties by dispatch identifier, its events, and the texts of its failures.
#pragma once

#include "nydra_automation.h"
#include "timer_sink.h"

namespace scope {

using container::AutomationErrorNumber;
using container::FailureText;
using container::kFileNotFound;
using container::MeasurementListener;
using container::NydraAutomation;
using container::TimerSink;

}  // namespace scope
