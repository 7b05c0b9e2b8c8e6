// Reading a channel: the connection on demand, the dispatch by channel code, the reading text
// and the disconnection after a failed reading.
#include "checked_math.h"
#include "nydra.h"
#include "reading_text.h"

namespace nydrax1 {

// Runs while not connected. The buffer is not cleared between attempts: each call of the
// library receives what the previous one left in it.
void nydra::Connecter(bool measuring) {
    std::u16string buffer = mTampon.str();
    const int16_t model = driver_.Connecter(buffer);
    mTampon = buffer;
    mTypeNydra = model;
    mROM = mTampon.str();
    if (measuring && (mTypeNydra == 2 || mTypeNydra == 4)) host_.SetTimer2Enabled(true);
    if (mTypeNydra == 5) mCalibre = 0;
    host_.PropertyChanged(u"ROM");
}

// Reads the input that a channel code names; builds its text when `text` is given and the code
// names an input. Any other code reads nothing and gives 0.
int32_t nydra::ReadChannel(int32_t code, std::u16string* text) {
    if (code >= 0 && code <= 15) {
        const int32_t raw = driver_.lisEA(code);
        if (text) {
            *text = code <= 11 ? u"EA" + SignedNumber(code) : u"EAD" + SignedNumber(code - 12);
            *text += ReadingValue(raw / 256.0, 3);
        }
        return raw;
    }
    if (code == 16) {
        const int32_t raw = driver_.lisEBBloc();
        if (text) *text = u"EB : " + Hexadecimal(raw);
        return raw;
    }
    if (code >= 17 && code <= 20) {
        const int32_t raw = driver_.lisEF(code - 17);
        if (text) *text = u"EF" + SignedNumber(code - 17) + ReadingValue(raw, 5);
        return raw;
    }
    return 0;
}

// The reading shared by Mesurer and LireVoie: connect when not connected, read, and after a
// failure reported by the library (a negative reading) disconnect so that the next one reconnects.
int32_t nydra::ReadInput(int32_t code, std::u16string* text, bool measuring) {
    if (mTypeNydra < 1) Connecter(measuring);
    const int32_t raw = ReadChannel(code, text);
    if (raw < 0) {
        mTypeNydra = -1;
        driver_.Deconnecter();
    }
    return raw;
}

int32_t nydra::Mesurer() {
    const int32_t raw = ReadInput(mVoie, &mTexte, /*measuring=*/true);
    // The clock wraps every 2^32 ms: the modular difference is the elapsed time across a sign
    // change or a wrap of the clock, for any run shorter than 2^31 ms (24.8 days).
    mTemps = static_cast<int32_t>(static_cast<uint32_t>(clock_.timeGetTime()) - static_cast<uint32_t>(mDebut));
    return raw;
}

int32_t nydra::LireVoie(int32_t code) { return ReadInput(code, nullptr, /*measuring=*/false); }

}  // namespace nydrax1
