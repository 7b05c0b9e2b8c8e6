// A trace of what the control does, for a user or a test to switch on without a debugger, in the
// manner of Wine's debug channels: NYDRA_TRACE names the channels ("driver,tick,persist", or
// "all"; a leading '+' is allowed), NYDRA_TRACE_FILE the file that the lines are appended to
// (nydraX1-trace.txt in the temporary folder otherwise). Off, it costs one test of a flag where
// a line would be written; the driver's calls are traced by a decorator installed only when the
// driver channel is on.
#pragma once

#include <ostream>
#include <string>

namespace nydrax1::trace {

enum Channel : unsigned {
    kDriver = 1u << 0,   // each call of the driver library, its arguments and its result
    kTick = 1u << 1,     // a timer's tick that failed
    kPersist = 1u << 2,  // settings loaded and saved
};

// The channels that a NYDRA_TRACE value switches on; unknown names are ignored.
unsigned ParseChannels(const char* value);

// The channels switched on in this process (from NYDRA_TRACE, read at the first call).
unsigned Channels();
inline bool On(Channel channel) { return (Channels() & channel) != 0; }

// Appends "<milliseconds since the first line> <channel>: <text>" as a line. Never throws: a
// trace that cannot be written is lost, the control goes on.
void Write(Channel channel, const std::string& text);

// For tests: the channels on and where the lines go (nullptr: back to the environment's file).
void RedirectForTesting(unsigned channels, std::ostream* sink);

}  // namespace nydrax1::trace
