// A driver library of the tests' own, named like the real one but exporting only some of its
// functions, with results the tests can predict. Its Connecter fills the whole buffer it is given
// without a NUL, as a careless library might.
#include <cstdint>
#include <cstring>

extern "C" {

static int16_t g_last_channel = -1;
static int16_t g_last_range = -1;

__declspec(dllexport) int16_t __stdcall Connecter(char* identification) {
    std::memset(identification, 'X', 250);
    return 4;
}

__declspec(dllexport) int16_t __stdcall Deconnecter() { return 0; }

__declspec(dllexport) int32_t __stdcall lisEA(int16_t channel) { return channel * 1000 + 7; }

__declspec(dllexport) int16_t __stdcall calibreKRV(int16_t channel, int16_t range) {
    g_last_channel = channel;
    g_last_range = range;
    return 0;
}

// Reports what calibreKRV last received, through the reading of the binary input block.
__declspec(dllexport) int32_t __stdcall lisEBBloc() { return g_last_channel * 65536 + g_last_range; }

__declspec(dllexport) int16_t __stdcall IdentifierCapteur(int16_t channel, float* minimum,
                                                          float* maximum, char* quantity,
                                                          char* symbol, char* unit) {
    *minimum = -20.0f + channel;
    *maximum = 120.5f;
    std::memcpy(quantity, "temp\xE9rature", 11);  // keeps the rest of the buffer
    std::strcpy(symbol, "T");
    std::memset(unit, 'C', 20);
    return 1;
}

// Upper-cases the command in place and returns its length.
__declspec(dllexport) int32_t __stdcall emets(char* command, int32_t count) {
    int32_t length = 0;
    for (char* c = command; *c; ++c, ++length)
        if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 32);
    return length * 1000 + count;
}

}
