// The driver library's functions carried to a driver host process: each call written into the
// shared block, handed over, and its reply checked and copied back into the caller's buffers.
// Calls from several threads are made one at a time. How the block is shared and the other side
// reached is the transport's (the overrides below).
//
// A call that cannot be answered (the driver host ended or crashed, or replied what the protocol
// does not allow) is a failed call: Connecter answers that no interface is there (0, the buffer
// unchanged) and the other functions -1, the library's failed result; the channel is closed, and
// the next call other than Deconnecter opens a new one (a new driver host, whose library has no
// link yet: the control's next reading connects again).
#pragma once

#include <cstdint>
#include <mutex>

#include "call.h"
#include "channel_block.h"
#include "driver/driver_api.h"

namespace nydrax1::remote {

// What a call that could not be answered returns: the library's failed result, and for Connecter
// the model number of no interface.
constexpr int32_t kFailedCallResult = -1;
constexpr int32_t kNoInterfaceModel = 0;

class ChannelDriverApi : public DriverApi {
public:
    int16_t Connecter(char* identification) override;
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
    int32_t recois(char* reply, int32_t count, std::size_t length) override;
    int16_t MonopoliserNydra() override;
    int32_t LibererNydra() override;
    int16_t vide_tampon() override;
    int16_t version(char* text, int32_t size) override;

    // An empty request answered by the driver host without calling the library: the channel's
    // own round trip. False when it could not be answered.
    bool Ping();

    // Ends the other side (a quit request, then whatever the transport does to make sure) and
    // closes the channel; the next call opens a new one.
    void Shutdown();

protected:
    ChannelDriverApi() = default;
    ~ChannelDriverApi() override = default;

    struct Block {
        unsigned char* data;
        std::size_t size;
    };
    virtual bool IsOpen() const = 0;
    // Opens the channel when it is not open; raises the error that prevents it.
    virtual Block Open() = 0;
    // Hands the request in the block over and waits for its reply: false when none can come (the
    // other side ended), and the channel is then closed.
    virtual bool Transact() = 0;
    // Closes the channel: after a quit request written in the block (`quitting`), or because the
    // other side misbehaved.
    virtual void Close(bool quitting) = 0;

private:
    int32_t Call(Function function, int32_t first, int32_t second, const CallBuffers& buffers,
                 int32_t failed_result);

    std::mutex calls_;
    uint32_t sequence_ = 0;
};

}  // namespace nydrax1::remote
