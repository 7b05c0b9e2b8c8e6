// A control wired to the fakes, and access to its private fields for the checks.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "../checked_math.h"
#include "../nydra.h"
#include "fakes.h"
#include "windows1252_code_page.h"

namespace nydrax1 {

class NydraInspector {
public:
    explicit NydraInspector(nydra& control) : c_(control) {}
    int32_t& mTypeNydra() { return c_.mTypeNydra; }
    int32_t& mVoie() { return c_.mVoie; }
    int16_t& mCalibre() { return c_.mCalibre; }
    int32_t& mDebut() { return c_.mDebut; }
    int32_t& mTemps() { return c_.mTemps; }
    float& mCalMin() { return c_.mCalMin; }
    float& mCalMax() { return c_.mCalMax; }
    float& mOrigine() { return c_.mOrigine; }
    float& mPente() { return c_.mPente; }
    float& mValGrandeur() { return c_.mValGrandeur; }
    std::u16string& mTexte() { return c_.mTexte; }
    const std::u16string& mTampon() { return c_.mTampon.str(); }
    const std::u16string& mROM() { return c_.mROM.str(); }
    const std::u16string& mNomGrandeur() { return c_.mNomGrandeur.str(); }
    const std::u16string& mNomSymbole() { return c_.mNomSymbole.str(); }
    const std::u16string& mNomUnite() { return c_.mNomUnite.str(); }
    const std::u16string& mVersion() { return c_.mVersion.str(); }
    void SetNames(const std::u16string& quantity, const std::u16string& symbol,
                  const std::u16string& unit) {
        c_.mNomGrandeur = quantity;
        c_.mNomSymbole = symbol;
        c_.mNomUnite = unit;
    }
    const float* mCalibresKRV() { return c_.mCalibresKRV; }
    const float* mEchellesKRT() { return c_.mEchellesKRT; }

    int32_t Mesurer() { return c_.Mesurer(); }
    int32_t LireVoie(int32_t code) { return c_.LireVoie(code); }
    int32_t LimiterVoie(int32_t& code) { return c_.LimiterVoie(code); }
    void Etalonner() { c_.Etalonner(c_.mCalMin, c_.mCalMax, ToInt16(c_.mVoie), c_.mCalibre); }
    float Convertir(int32_t raw) { return c_.Convertir(raw); }

private:
    nydra& c_;
};

// A control wired to a recording driver library and a code page of the test's choice.
template <typename Api, typename Page>
class BasicControlTest : public ::testing::Test {
protected:
    CallLog log;
    Api api{log};
    Page code_page;
    Driver driver{api, code_page};
    FakeClock clock;
    RecordingHost host{log};
    nydra control{driver, clock, host, code_page};
    NydraInspector inspect{control};

    // The control as if its last connection had reported this model.
    void ConnectedAs(int32_t model) {
        inspect.mTypeNydra() = model;
        api.model = static_cast<int16_t>(model);
    }
};

using ControlTest = BasicControlTest<FakeDriverApi, Windows1252CodePage>;

// Same bits, so that -0 and 0 differ and the floats are checked exactly.
inline uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Expects the error number of an AutomationError raised by the statement.
#define EXPECT_AUTOMATION_ERROR(statement, expected_number)                        \
    do {                                                                           \
        try {                                                                      \
            statement;                                                             \
            ADD_FAILURE() << "no error from " #statement;                          \
        } catch (const ::nydrax1::AutomationError& error) {                       \
            EXPECT_EQ(error.number(), expected_number) << #statement;              \
        }                                                                          \
    } while (0)

}  // namespace nydrax1
