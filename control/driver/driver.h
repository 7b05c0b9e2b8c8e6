// The driver library as the control calls it: 16-bit arguments are range-checked before the call
// (overflow error), and texts travel as ANSI buffers never shorter than what the library may
// write (the field's length, or for emets/recois the text's length or the count, whichever is
// larger) plus a NUL, converted back whole after the call: a fixed-length field keeps its
// length whatever the library wrote, and so does the caller's text of emets/recois. A buffer that
// cannot be had raises std::bad_alloc before the call.
#pragma once

#include <cstdint>
#include <string>

#include "code_page.h"
#include "driver_api.h"

namespace nydrax1 {

class Driver {
public:
    Driver(DriverApi& api, const CodePage& code_page) : api_(api), code_page_(code_page) {}

    int16_t Connecter(std::u16string& identification);
    void Deconnecter();
    int32_t lisEA(int32_t channel);
    int32_t lisEBBloc();
    int32_t lisEF(int32_t counter);
    int16_t lisEB(int32_t input);
    int16_t IdentifierCapteur(int32_t channel, float* minimum, float* maximum,
                              std::u16string& quantity, std::u16string& symbol,
                              std::u16string& unit);
    void calibreKRV(int32_t channel, int32_t range);
    int16_t MetsSB(int32_t output, int32_t value);
    int16_t MetsSA(int32_t output, int32_t value);
    int16_t MetsSBloc(int32_t value);
    int32_t emets(std::u16string& command, int32_t count);
    int32_t recois(std::u16string& reply, int32_t count);
    int16_t MonopoliserNydra();
    int32_t LibererNydra();

private:
    DriverApi& api_;
    const CodePage& code_page_;
};

}  // namespace nydrax1
