// The driver library's functions with a line of trace for each call: its arguments, its result
// and what it wrote into the caller's buffers.
#pragma once

#include "driver/driver_api.h"

namespace nydrax1 {

class TracingDriverApi final : public DriverApi {
public:
    explicit TracingDriverApi(DriverApi& library) : library_(library) {}

    int16_t Connecter(char* identification) override;
    int16_t Deconnecter() override;
    int32_t lisEA(int16_t channel) override;
    int32_t lisEBBloc() override;
    int32_t lisEF(int16_t counter) override;
    int16_t lisEB(int16_t input) override;
    int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity, char* symbol,
                              char* unit) override;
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

private:
    DriverApi& library_;
};

}  // namespace nydrax1
