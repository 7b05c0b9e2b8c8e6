// Periodic measurement with its event, the on-demand measurement of `valeur`, and the properties
// that select what is measured (voie, calibre) or restart the time base (Temps).
#include "checked_math.h"
#include "nydra.h"

namespace nydrax1 {

// One tick of Timer1. The event hands over a copy of the reading and the fields mValGrandeur and
// mTemps themselves: what the host's handler assigns to them stays in the control.
void nydra::Timer1_Timer() {
    int32_t raw = Mesurer();
    mValGrandeur = Convertir(raw);
    host_.PropertyChanged(u"valGrandeur");
    host_.RaiseTimerNydra(&raw, &mValGrandeur, &mTemps);
    if (!host_.LabelVisible()) return;
    host_.SetLabelCaption(mTexte);
    host_.PropertyChanged(u"valeur");
    host_.PropertyChanged(u"Temps");
}

int32_t nydra::get_valeur() {
    const int32_t raw = Mesurer();
    host_.SetLabelCaption(mTexte);
    Etalonner(mCalMin, mCalMax, ToInt16(mVoie), mCalibre);
    mValGrandeur = Convertir(raw);
    host_.PropertyChanged(u"Temps");
    return raw;
}

void nydra::let_voie(int32_t code) {
    mVoie = LimiterVoie(code);
    Etalonner(mCalMin, mCalMax, ToInt16(mVoie), mCalibre);
    if (mVoie < 16 && mTypeNydra == 3) driver_.calibreKRV(mVoie, mCalibre);
    host_.PropertyChanged(u"voie");
    host_.PropertyChanged(u"valeur");
    host_.PropertyChanged(u"Temps");
}

// Only a KRV interface has ranges; on the other models the range follows the model.
void nydra::let_calibre(int32_t code) {
    const int32_t model = get_typeNydra();
    if (model == 3) {
        mCalibre = ToInt16(code);
        driver_.calibreKRV(mVoie, code);
        Mesurer();
    } else {
        mCalibre = model == 5 ? 0 : 1;
    }
    host_.PropertyChanged(u"calibre");
}

// The next measurement counts from now, whatever value was assigned.
void nydra::let_Temps(int32_t milliseconds) {
    mTemps = milliseconds;
    mDebut = clock_.timeGetTime();
    host_.PropertyChanged(u"Temps");
}

}  // namespace nydrax1
