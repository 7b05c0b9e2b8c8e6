// A control on the test fakes (driver, clock, container) for the fuzz targets, and the values
// that the fuzzer's bytes make: texts of any length and units, floats of any bits.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "nydra.h"
#include "tests/fakes.h"
#include "tests/windows1252_code_page.h"

namespace nydrax1::fuzz {

// Any 32 bits: NaNs, infinities, denormals and huge values included.
inline float AnyFloat(FuzzedDataProvider& fuzz) {
    const uint32_t bits = fuzz.ConsumeIntegral<uint32_t>();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A text of up to `longest` UTF-16 units, lone surrogates and NULs included. Long texts repeat
// the units the input gives, so that a few bytes make 70 000 characters.
inline std::u16string AnyText(FuzzedDataProvider& fuzz, std::size_t longest) {
    const std::size_t length = fuzz.ConsumeIntegralInRange<std::size_t>(0, longest);
    const std::size_t distinct = fuzz.ConsumeIntegralInRange<std::size_t>(1, 64);
    std::u16string units;
    for (std::size_t i = 0; i < distinct && i < length; ++i)
        units.push_back(fuzz.ConsumeIntegral<char16_t>());
    std::u16string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) text.push_back(units.empty() ? u' ' : units[i % units.size()]);
    return text;
}

// The saved texts always have their fields' lengths, whatever the control went through.
inline void CheckSavedTextLengths(nydra& control) {
    PropertySet saved;
    control.WriteProperties(saved);
    const struct {
        const char16_t* key;
        std::size_t length;
    } kTexts[] = {{u"NomGrandeur", kQuantityLength}, {u"NomUnite", kUnitLength},
                  {u"NomSymbole", kSymbolLength},    {u"Version", 20},
                  {u"ROM", 200}};
    for (const auto& text : kTexts) {
        const PropertyValue* value = saved.Find(text.key);
        Check(value && std::get<std::u16string>(*value).size() == text.length);
    }
}

struct World {
    explicit World(DriverApi& api) : driver(api, code_page) {}

    CallLog log;
    Windows1252CodePage code_page;
    Driver driver;
    FakeClock clock;
    RecordingHost host{log};
    nydra control{driver, clock, host, code_page};
};

}  // namespace nydrax1::fuzz
