// Direct access to the interface: raw readings of any input, the outputs, the raw command and
// reply exchange, the range of another channel on KRV, and exclusive use. Driver results are
// handed back unchanged.
#include "nydra.h"

namespace nydrax1 {

int32_t nydra::LireEA(int32_t voie) {
    if (voie >= 16) return 0;  // not an analog input: no connection, no call
    return LireVoie(voie);
}

int32_t nydra::LireEB(int16_t voie) { return driver_.lisEB(voie); }

int32_t nydra::LireEBloc() { return LireVoie(16); }

int32_t nydra::LireEF(int16_t voie) { return LireVoie(static_cast<int32_t>(voie) + 17); }

int16_t nydra::SB(int16_t voie, int16_t valeur) { return driver_.MetsSB(voie, valeur); }

int16_t nydra::SBloc(int32_t valeur) { return driver_.MetsSBloc(valeur); }

int16_t nydra::SA(int16_t voie, int16_t valeur) { return driver_.MetsSA(voie, valeur); }

// The library receives a buffer of the text's own length and the whole buffer comes back, a NUL
// and what follows it included.
int32_t nydra::emettre(std::u16string& ch, int32_t n) { return driver_.emets(ch, n); }

int32_t nydra::recevoir(std::u16string& ch, int32_t n) { return driver_.recois(ch, n); }

// The selected channel's range follows `calibre`; this one sets another channel's.
void nydra::ChangeCalibreKRV(int32_t New_calibre, int32_t voie) {
    if (get_typeNydra() == 3 && voie < 16 && voie != mVoie) driver_.calibreKRV(voie, New_calibre);
}

int16_t nydra::Monopoliser() { return driver_.MonopoliserNydra(); }

int32_t nydra::Liberer() { return driver_.LibererNydra(); }

}  // namespace nydrax1
