// A driver library whose every answer comes from the input: results of any value, texts of any
// bytes up to the whole length its contract allows (no NUL, full length), bounds of any bits
// (NaN, infinities, huge). The input also chooses the operations: connection, calibration, both
// timers' ticks, valeur, the properties and the direct methods. Every failure is a clear
// automation error, no buffer is overrun, the caller's texts keep their lengths and the saved
// texts their fields' lengths.
#include <algorithm>

#include "fuzz_world.h"

using namespace nydrax1;
using namespace nydrax1::fuzz;

namespace {

class FuzzedDriverApi : public DriverApi {
public:
    explicit FuzzedDriverApi(FuzzedDataProvider& fuzz) : fuzz_(fuzz) {}

    // emets and recois may write the caller's text length or their count, whichever is larger.
    std::size_t caller_text_length = 0;

    int16_t Connecter(char* identification) override {
        Write(identification, kIdentificationLength);
        return Result16();
    }
    int16_t Deconnecter() override { return Result16(); }
    int32_t lisEA(int16_t) override { return Result32(); }
    int32_t lisEBBloc() override { return Result32(); }
    int32_t lisEF(int16_t) override { return Result32(); }
    int16_t lisEB(int16_t) override { return Result16(); }
    int16_t IdentifierCapteur(int16_t, float* minimum, float* maximum, char* quantity,
                              char* symbol, char* unit) override {
        if (fuzz_.ConsumeBool()) *minimum = AnyFloat(fuzz_);
        if (fuzz_.ConsumeBool()) *maximum = AnyFloat(fuzz_);
        Write(quantity, kQuantityLength);
        Write(symbol, kSymbolLength);
        Write(unit, kUnitLength);
        return Result16();
    }
    int16_t calibreKRV(int16_t, int16_t) override { return Result16(); }
    int16_t MetsSB(int16_t, int16_t) override { return Result16(); }
    int16_t MetsSA(int16_t, int16_t) override { return Result16(); }
    int16_t MetsSBloc(int32_t) override { return Result16(); }
    int32_t emets(char* command, int32_t count, std::size_t length) override { return Exchange(command, count, length); }
    int32_t recois(char* reply, int32_t count, std::size_t length) override { return Exchange(reply, count, length); }
    int16_t MonopoliserNydra() override { return Result16(); }
    int32_t LibererNydra() override { return Result32(); }
    int16_t vide_tampon() override { std::abort(); }           // never called by the control
    int16_t version(char*, int32_t) override { std::abort(); }  // never called by the control

private:
    // Small results most of the time (models, channel codes), any 16 or 32 bits otherwise.
    int16_t Result16() {
        return fuzz_.ConsumeBool() ? fuzz_.ConsumeIntegralInRange<int16_t>(-8, 8) : fuzz_.ConsumeIntegral<int16_t>();
    }
    int32_t Result32() {
        return fuzz_.ConsumeBool() ? fuzz_.ConsumeIntegralInRange<int32_t>(-8, 70000) : fuzz_.ConsumeIntegral<int32_t>();
    }
    // Any bytes over up to `limit` bytes of the buffer: its whole length without a NUL included.
    void Write(char* buffer, std::size_t limit) {
        const std::size_t length = fuzz_.ConsumeBool() ? limit : fuzz_.ConsumeIntegralInRange<std::size_t>(0, limit);
        const char filler = fuzz_.ConsumeIntegral<char>();
        const std::string bytes = fuzz_.ConsumeBytesAsString(length);
        std::copy(bytes.begin(), bytes.end(), buffer);
        std::fill(buffer + bytes.size(), buffer + length, filler);
    }
    // The room the library is told must be exactly what its contract gives it.
    int32_t Exchange(char* buffer, int32_t count, std::size_t length) {
        Check(length == std::max<std::size_t>(caller_text_length, count > 0 ? count : 0));
        Write(buffer, length);
        return Result32();
    }

    FuzzedDataProvider& fuzz_;
};

// A channel or range code: mostly the meaningful ones, sometimes any 32 bits.
int32_t AnyCode(FuzzedDataProvider& fuzz) {
    return fuzz.ConsumeBool() ? fuzz.ConsumeIntegralInRange(-20, 24) : fuzz.ConsumeIntegral<int32_t>();
}

void Exchange(FuzzedDataProvider& fuzz, FuzzedDriverApi& api, nydra& control, bool receiving) {
    std::u16string text = AnyText(fuzz, 400);
    const std::size_t length = text.size();
    // A count up to a few kilobytes beyond the text, as a host may pass Space(10) and 80.
    const int32_t count = fuzz.ConsumeIntegralInRange<int32_t>(-16, 4096);
    api.caller_text_length = length;
    Answers([&] { receiving ? control.recevoir(text, count) : control.emettre(text, count); }, {});
    Check(text.size() == length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider fuzz(data, size);
    FuzzedDriverApi api(fuzz);
    World world(api);
    nydra& control = world.control;
    const std::vector<int32_t> kErrors = {error_number::kOverflow, error_number::kSubscriptOutOfRange};

    for (int step = 0; step < 48 && fuzz.remaining_bytes() > 0; ++step) {
        switch (fuzz.ConsumeIntegralInRange(0, 19)) {
            case 0: Answers([&] { control.UserControl_Resize(); }, kErrors); break;
            case 1: Answers([&] { control.Timer1_Timer(); }, kErrors); break;
            case 2: Answers([&] { control.Timer2_Timer(); }, kErrors); break;
            case 3: Answers([&] { control.get_valeur(); }, kErrors); break;
            case 4: Answers([&] { control.let_voie(AnyCode(fuzz)); }, kErrors); break;
            case 5: Answers([&] { control.let_calibre(AnyCode(fuzz)); }, kErrors); break;
            case 6: Answers([&] { control.LireEA(AnyCode(fuzz)); }, kErrors); break;
            case 7: Answers([&] { control.LireEB(fuzz.ConsumeIntegral<int16_t>()); }, {}); break;
            case 8: Answers([&] { control.LireEBloc(); }, {}); break;
            case 9: Answers([&] { control.LireEF(fuzz.ConsumeIntegral<int16_t>()); }, {}); break;
            case 10: Answers([&] { control.SB(fuzz.ConsumeIntegral<int16_t>(), fuzz.ConsumeIntegral<int16_t>()); }, {}); break;
            case 11: Answers([&] { control.SBloc(fuzz.ConsumeIntegral<int32_t>()); }, {}); break;
            case 12: Answers([&] { control.SA(fuzz.ConsumeIntegral<int16_t>(), fuzz.ConsumeIntegral<int16_t>()); }, {}); break;
            case 13: Exchange(fuzz, api, control, false); break;
            case 14: Exchange(fuzz, api, control, true); break;
            case 15: Answers([&] { control.ChangeCalibreKRV(AnyCode(fuzz), AnyCode(fuzz)); }, kErrors); break;
            case 16: Answers([&] { control.Monopoliser(); control.Liberer(); }, {}); break;
            case 17:
                Check(control.get_ROM().size() <= 200 && control.get_NomGrandeur().size() <= kQuantityLength &&
                      control.get_NomSymbole().size() <= kSymbolLength && control.get_NomUnite().size() <= kUnitLength);
                break;
            case 18: Answers([&] { control.let_Temps(fuzz.ConsumeIntegral<int32_t>()); }, {}); break;
            default: CheckSavedTextLengths(control); break;
        }
    }
    CheckSavedTextLengths(control);
    Answers([&] { control.Terminate(); }, {});
    return 0;
}
