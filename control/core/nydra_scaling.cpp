// Sensor identification and scaling: the channel restriction per model, the calibration of the
// bounds, names and linear scale, the conversion of a raw reading, and the periodic
// re-identification on the Selvan models.
#include "checked_math.h"
#include "nydra.h"

namespace nydrax1 {
namespace {

constexpr int32_t kFirstCountChannel = 16;  // EB; EF0 to EF3 follow
constexpr double kRawFullScale = 65536.0;

// Upper bound of a count channel (EB, EF0 to EF3) on a connected interface.
float CountUpperBound(int32_t channel, int32_t model) {
    if (channel > kFirstCountChannel) return 65536.0f;
    switch (model) {
        case 1: case 2: case 4: return 255.0f;   // 8 binary inputs
        case 3: return 16777215.0f;              // 24 binary inputs
        case 5: return 1023.0f;                  // 10 binary inputs
        default: return 5.0f;
    }
}

}  // namespace

// Folds the extended analog inputs that a model lacks onto its first ones (code - 8) and lowers
// codes above its last counter input to that input. Negative codes pass unchanged.
int32_t nydra::LimiterVoie(int32_t& code) const {
    struct Channels { int32_t first_folded; int32_t last_counter; };
    Channels channels{};
    switch (mTypeNydra) {
        case 1: case 2: channels = {8, 17}; break;
        case 4: channels = {8, 18}; break;
        case 5: channels = {12, 19}; break;
        default: return code;  // KRV has every channel; not connected: nothing is known
    }
    if (code >= channels.first_folded && code <= 15) code -= 8;
    else if (code > channels.last_counter) code = channels.last_counter;
    return code;
}

void nydra::SetScale(float minimum, float maximum) {
    mOrigine = minimum;
    mPente = ToSingle((static_cast<double>(maximum) - static_cast<double>(minimum)) / kRawFullScale);
}

// Asks the library for the sensor on a channel: it writes the bounds in place and the quantity,
// symbol and unit into buffers that hold the current texts; what it leaves is stored back.
void nydra::IdentifySensor(int32_t channel, float* minimum, float* maximum) {
    std::u16string quantity = mNomGrandeur.str();
    std::u16string symbol = mNomSymbole.str();
    std::u16string unit = mNomUnite.str();
    driver_.IdentifierCapteur(channel, minimum, maximum, quantity, symbol, unit);
    mNomGrandeur = quantity;
    mNomSymbole = symbol;
    mNomUnite = unit;
}

void nydra::StoreVoltageNames() {
    mNomGrandeur = u"tension";
    mNomSymbole = u"U";
    mNomUnite = u"V";
}

// The bounds are the fields mCalMin and mCalMax, passed by reference: each step writes them at
// once, so a failure leaves what was written before it.
void nydra::Etalonner(float& minimum, float& maximum, int16_t channel, int16_t range) {
    minimum = 0.0f;
    maximum = 5.0f;
    if (mVoie < kFirstCountChannel) {
        switch (mTypeNydra) {
            case 1:
                if (channel < 0 || channel > 8) ThrowSubscriptOutOfRange();
                minimum = 0.0f;
                maximum = mEchellesKRT[channel];
                StoreVoltageNames();
                break;
            case 2:
            case 4:
                IdentifySensor(channel, &minimum, &maximum);
                mNomGrandeur = Nettoyer(mNomGrandeur.str());
                mNomSymbole = Nettoyer(mNomSymbole.str());
                mNomUnite = Nettoyer(mNomUnite.str());
                break;
            case 3: {
                if (range < 0 || range > 7) ThrowSubscriptOutOfRange();
                const float full_scale = mCalibresKRV[range];
                minimum = -full_scale;
                maximum = full_scale;
                StoreVoltageNames();
                break;
            }
            case 5:
                minimum = -10.0f;
                maximum = 10.0f;
                StoreVoltageNames();
                break;
            default:
                break;  // not connected: bounds 0 and 5, names unchanged
        }
    }
    SetScale(minimum, maximum);
    if (mTypeNydra <= 0 || mVoie < kFirstCountChannel) return;

    // A count channel of a connected interface: the value is the count itself.
    minimum = 0.0f;
    maximum = CountUpperBound(mVoie, mTypeNydra);
    mNomGrandeur = u"";
    mNomUnite = u"";
    mNomSymbole = u"F";
    mOrigine = 0.0f;
    mPente = 1.0f;
}

float nydra::Convertir(int32_t raw) const {
    return ToSingle(static_cast<double>(mPente) * static_cast<double>(raw) +
                    static_cast<double>(mOrigine));
}

// Every 2000 ms on the Selvan models: the driver starts from the bounds and texts of the previous
// calibration, and what it reports is kept as it comes (no cleaning).
void nydra::Timer2_Timer() {
    if (mTypeNydra != 2 && mTypeNydra != 4) {
        host_.SetTimer2Enabled(false);
        return;
    }
    IdentifySensor(mVoie, &mCalMin, &mCalMax);
    SetScale(mCalMin, mCalMax);
}

}  // namespace nydrax1
