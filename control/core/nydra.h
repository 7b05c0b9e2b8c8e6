// The acquisition control nydra: its state, its members and the operations behind them.
// Portable: the driver library, the clock, the container and the code page are reached through
// the interfaces it is given. Every failure is raised as an AutomationError; fields written
// before the failing step keep their new values.
#pragma once

#include <cstdint>
#include <string>

#include "clock.h"
#include "code_page.h"
#include "driver/driver.h"
#include "fixed_text.h"
#include "property_bag.h"
#include "user_control_host.h"

namespace nydrax1 {

class nydra {
public:
    nydra(Driver& driver, Clock& clock, UserControlHost& host, const CodePage& code_page);
    nydra(const nydra&) = delete;
    nydra& operator=(const nydra&) = delete;

    // Properties. Assignments of the reporting properties are ignored (some still notify).
    int32_t get_voie() const { return mVoie; }
    void let_voie(int32_t code);
    int32_t get_valeur();
    void let_valeur() {}
    float get_CalMin() const { return mCalMin; }
    void let_CalMin(float) {}
    float get_CalMax() const { return mCalMax; }
    void let_CalMax(float) {}
    uint32_t get_BackColor();
    void let_BackColor(uint32_t color);
    int32_t get_Interval();
    void let_Interval(int32_t milliseconds);
    int32_t get_typeNydra() const { return mTypeNydra; }
    void let_typeNydra(int32_t);
    std::u16string get_version() const { return mVersion.str(); }
    void let_version(const std::u16string&) {}
    std::u16string get_ROM() const;
    void let_ROM(const std::u16string&) {}
    int32_t get_calibre() const { return mCalibre; }
    void let_calibre(int32_t code);
    std::u16string get_NomGrandeur() const;
    void let_NomGrandeur(const std::u16string&);
    std::u16string get_NomSymbole() const;
    void let_NomSymbole(const std::u16string&) {}
    std::u16string get_NomUnite() const;
    void let_NomUnite(const std::u16string&);
    float get_valgrandeur() const { return mValGrandeur; }
    void let_valgrandeur(float);
    int32_t get_Temps() const { return mTemps; }
    void let_Temps(int32_t milliseconds);

    // Methods.
    void UserControl_Resize();
    int32_t LireEA(int32_t voie);
    int32_t LireEB(int16_t voie);
    int32_t LireEBloc();
    int32_t LireEF(int16_t voie);
    int16_t SB(int16_t voie, int16_t valeur);
    int16_t SBloc(int32_t valeur);
    int16_t SA(int16_t voie, int16_t valeur);
    int32_t emettre(std::u16string& ch, int32_t n);
    int32_t recevoir(std::u16string& ch, int32_t n);
    void ChangeCalibreKRV(int32_t New_calibre, int32_t voie);
    int16_t Monopoliser();
    int32_t Liberer();

    // What the container and the timers call.
    void Timer1_Timer();
    void Timer2_Timer();
    void InitProperties();
    void ReadProperties(PropertyBag& bag);
    void WriteProperties(PropertyBag& bag);
    void Terminate();

    // Removes every character whose ANSI code is 32 or less (spaces, NUL, control characters).
    static std::u16string Nettoyer(const std::u16string& text, const CodePage& code_page);

private:
    friend class NydraInspector;  // lets the unit tests read the private fields

    int32_t Mesurer();
    int32_t LireVoie(int32_t code);
    void Connecter(bool measuring);
    int32_t ReadInput(int32_t code, std::u16string* text, bool measuring);
    int32_t ReadChannel(int32_t code, std::u16string* text);
    int32_t LimiterVoie(int32_t& code) const;
    void Etalonner(float& minimum, float& maximum, int16_t channel, int16_t range);
    void SetScale(float minimum, float maximum);
    void IdentifySensor(int32_t channel, float* minimum, float* maximum);
    void StoreVoltageNames();
    float Convertir(int32_t raw) const;
    std::u16string Nettoyer(const std::u16string& text) const { return Nettoyer(text, code_page_); }

    Driver& driver_;
    Clock& clock_;
    UserControlHost& host_;
    const CodePage& code_page_;

    FixedText<kIdentificationLength> mTampon;
    int32_t mTypeNydra = 0;
    std::u16string mTexte;
    float mCalMin = 0;
    float mCalMax = 0;
    float mCalibresKRV[8] = {};
    float mEchellesKRT[9] = {};
    float mOrigine = 0;
    float mPente = 0;
    int32_t mVoie = 0;
    int32_t mDebut = 0;
    int32_t mTemps = 0;
    FixedText<kQuantityLength> mNomGrandeur;
    FixedText<kUnitLength> mNomUnite;
    float mValGrandeur = 0;
    int16_t mCalibre = 0;
    FixedText<kSymbolLength> mNomSymbole;
    FixedText<20> mVersion;
    FixedText<200> mROM;
};

}  // namespace nydrax1
