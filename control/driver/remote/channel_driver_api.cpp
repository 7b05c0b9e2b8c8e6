/*
 * Carries each driver library function to the driver host as one Call. The function packs its
 * arguments and the caller's buffers into CallBuffers. Call then holds the mutex, writes the
 * request with a new sequence number into the block the transport opened, lets the transport hand
 * it over, and decodes the reply back into those buffers. A call that gets no reply or a malformed
 * one returns the function's failed result. Shutdown writes only a quit request and closes the
 * channel.
 */
#include "channel_driver_api.h"

#include <new>

#include "reply.h"
#include "request.h"

namespace nydrax1::remote {
namespace {

CallBuffers NoTexts() { return CallBuffers(); }

CallBuffers OneText(char* text, std::size_t length) {
    CallBuffers buffers;
    buffers.Add(text, length);
    return buffers;
}

}  // namespace

// The size check comes before the lock and Open, so texts too large for the data area are refused
// without starting a driver host.
int32_t ChannelDriverApi::Call(Function function, int32_t first, int32_t second, const CallBuffers& buffers,
                               int32_t failed_result) {
    if (!buffers.Fits()) throw std::bad_alloc();  // as a buffer that cannot be had in-process
    const std::lock_guard<std::mutex> lock(calls_);
    // A driver host that is not running holds no link to close.
    if (function == Function::kDeconnecter && !IsOpen()) return 0;
    // Open may raise the transport's error, for example when the driver host cannot start; that
    // error reaches the caller as it is.
    const Block block = Open();
    // The reply must repeat this number, which DecodeReply checks. Being unsigned, it wraps from
    // 4294967295 to 0.
    const uint32_t sequence = ++sequence_;
    EncodeRequest(sequence, function, first, second, buffers, block.data, block.size);
    // The transport has already closed the channel when Transact returns false, so the next call
    // opens a new one.
    if (!Transact()) return failed_result;
    try {
        return DecodeReply(block.data, block.size, sequence, function, buffers);
    } catch (const MalformedReply&) {
        // Closing on a malformed reply means the misbehaving driver host is not reused; the next
        // call other than Deconnecter opens a new channel.
        Close(/*quitting=*/false);
        return failed_result;
    }
}

bool ChannelDriverApi::Ping() { return Call(Function::kNoOp, 0, 0, NoTexts(), kFailedCallResult) == 0; }

void ChannelDriverApi::Shutdown() {
    const std::lock_guard<std::mutex> lock(calls_);
    if (!IsOpen()) return;
    const Block block = Open();
    // Nothing waits for a reply, because the driver host ends on kQuit without one.
    EncodeRequest(++sequence_, Function::kQuit, 0, 0, NoTexts(), block.data, block.size);
    Close(/*quitting=*/true);
}

int16_t ChannelDriverApi::Connecter(char* identification) {
    // On a failed call, Connecter returns 0 (no interface) rather than -1.
    return static_cast<int16_t>(
        Call(Function::kConnecter, 0, 0, OneText(identification, kIdentificationLength), kNoInterfaceModel));
}

int16_t ChannelDriverApi::Deconnecter() {
    return static_cast<int16_t>(Call(Function::kDeconnecter, 0, 0, NoTexts(), kFailedCallResult));
}

int32_t ChannelDriverApi::lisEA(int16_t channel) {
    return Call(Function::kLisEA, channel, 0, NoTexts(), kFailedCallResult);
}

int32_t ChannelDriverApi::lisEBBloc() { return Call(Function::kLisEBBloc, 0, 0, NoTexts(), kFailedCallResult); }

int32_t ChannelDriverApi::lisEF(int16_t counter) {
    return Call(Function::kLisEF, counter, 0, NoTexts(), kFailedCallResult);
}

int16_t ChannelDriverApi::lisEB(int16_t input) {
    return static_cast<int16_t>(Call(Function::kLisEB, input, 0, NoTexts(), kFailedCallResult));
}

int16_t ChannelDriverApi::IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity,
                                            char* symbol, char* unit) {
    CallBuffers buffers;
    buffers.Add(quantity, kQuantityLength);
    buffers.Add(symbol, kSymbolLength);
    buffers.Add(unit, kUnitLength);
    buffers.minimum = minimum;
    buffers.maximum = maximum;
    return static_cast<int16_t>(Call(Function::kIdentifierCapteur, channel, 0, buffers, kFailedCallResult));
}

int16_t ChannelDriverApi::calibreKRV(int16_t channel, int16_t range) {
    return static_cast<int16_t>(Call(Function::kCalibreKRV, channel, range, NoTexts(), kFailedCallResult));
}

int16_t ChannelDriverApi::MetsSB(int16_t output, int16_t value) {
    return static_cast<int16_t>(Call(Function::kMetsSB, output, value, NoTexts(), kFailedCallResult));
}

int16_t ChannelDriverApi::MetsSA(int16_t output, int16_t value) {
    return static_cast<int16_t>(Call(Function::kMetsSA, output, value, NoTexts(), kFailedCallResult));
}

int16_t ChannelDriverApi::MetsSBloc(int32_t value) {
    return static_cast<int16_t>(Call(Function::kMetsSBloc, value, 0, NoTexts(), kFailedCallResult));
}

int32_t ChannelDriverApi::emets(char* command, int32_t count, std::size_t length) {
    return Call(Function::kEmets, count, 0, OneText(command, length), kFailedCallResult);
}

int32_t ChannelDriverApi::recois(char* reply, int32_t count, std::size_t length) {
    return Call(Function::kRecois, count, 0, OneText(reply, length), kFailedCallResult);
}

int16_t ChannelDriverApi::MonopoliserNydra() {
    return static_cast<int16_t>(Call(Function::kMonopoliserNydra, 0, 0, NoTexts(), kFailedCallResult));
}

int32_t ChannelDriverApi::LibererNydra() {
    return Call(Function::kLibererNydra, 0, 0, NoTexts(), kFailedCallResult);
}

int16_t ChannelDriverApi::vide_tampon() {
    return static_cast<int16_t>(Call(Function::kVideTampon, 0, 0, NoTexts(), kFailedCallResult));
}

int16_t ChannelDriverApi::version(char* text, int32_t size) {
    return static_cast<int16_t>(
        Call(Function::kVersion, size, 0, OneText(text, size > 0 ? static_cast<std::size_t>(size) : 0),
             kFailedCallResult));
}

}  // namespace nydrax1::remote
