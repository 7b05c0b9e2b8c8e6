// The 17 functions of the driver library nydracomm32.dll, with the library's own argument types:
// 16- and 32-bit integers by value, floats and ANSI text buffers by pointer. A text buffer holds
// the text's bytes followed by a NUL; the function may write the field's whole length (below),
// and emets/recois the caller's text length or their count, whichever is larger: that room is
// their `length` (bytes before the NUL), which the library itself is never told but a caller in
// another process must carry across.
//
// An implementation that cannot reach a function (library or entry point missing) raises the
// matching AutomationError before anything is called.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nydrax1 {

// Lengths of the fixed text fields that the library fills, in bytes before the NUL.
constexpr std::size_t kIdentificationLength = 250;
constexpr std::size_t kQuantityLength = 50;
constexpr std::size_t kSymbolLength = 20;
constexpr std::size_t kUnitLength = 20;

class DriverApi {
public:
    virtual ~DriverApi() = default;

    virtual int16_t Connecter(char* identification /* 250 bytes + NUL */) = 0;
    virtual int16_t Deconnecter() = 0;
    virtual int32_t lisEA(int16_t channel) = 0;
    virtual int32_t lisEBBloc() = 0;
    virtual int32_t lisEF(int16_t counter) = 0;
    virtual int16_t lisEB(int16_t input) = 0;
    virtual int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum,
                                      char* quantity /* 50 + NUL */, char* symbol /* 20 + NUL */,
                                      char* unit /* 20 + NUL */) = 0;
    virtual int16_t calibreKRV(int16_t channel, int16_t range) = 0;
    virtual int16_t MetsSB(int16_t output, int16_t value) = 0;
    virtual int16_t MetsSA(int16_t output, int16_t value) = 0;
    virtual int16_t MetsSBloc(int32_t value) = 0;
    virtual int32_t emets(char* command, int32_t count, std::size_t length) = 0;
    virtual int32_t recois(char* reply, int32_t count, std::size_t length) = 0;
    virtual int16_t MonopoliserNydra() = 0;
    virtual int32_t LibererNydra() = 0;
    // Declared for completeness; the control never calls these two.
    virtual int16_t vide_tampon() = 0;
    virtual int16_t version(char* text, int32_t size) = 0;
};

}  // namespace nydrax1
