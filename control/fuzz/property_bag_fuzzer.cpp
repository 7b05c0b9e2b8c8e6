// Restoring the control from a container's property set with arbitrary keys, types and values
// (texts of any length, values of the wrong kind, numbers out of range), then a resize and the
// ticks of both timers on a fake driver whose answers the input also chooses. Every failure is a
// clear automation error; the saved texts keep their lengths.
#include "fuzz_world.h"

using namespace nydrax1;
using namespace nydrax1::fuzz;

namespace {

// The keys the control reads, and the extent keys a container keeps beside them.
const char16_t* const kKeys[] = {u"voie",       u"BackColor", u"Interval",    u"calibre",
                                 u"NomGrandeur", u"NomUnite",  u"ValGrandeur", u"NomSymbole",
                                 u"Version",     u"ROM",       u"_ExtentX",    u"_ExtentY"};

std::u16string AnyKey(FuzzedDataProvider& fuzz) {
    if (fuzz.ConsumeBool()) return AnyText(fuzz, 16);
    std::u16string key = fuzz.PickValueInArray(kKeys);
    for (char16_t& c : key) {  // keys match without regard to case
        if (fuzz.ConsumeBool() && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    }
    return key;
}

PropertyValue AnyValue(FuzzedDataProvider& fuzz) {
    switch (fuzz.ConsumeIntegralInRange(0, 4)) {
        case 0: return fuzz.ConsumeIntegral<int16_t>();
        case 1: return fuzz.ConsumeIntegral<int32_t>();
        case 2: return AnyFloat(fuzz);
        case 3: return AnyText(fuzz, 300);
        default: {  // a number as text, as some containers keep every value
            const std::string digits = fuzz.ConsumeRandomLengthString(24);
            return std::u16string(digits.begin(), digits.end());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider fuzz(data, size);
    std::vector<PropertySet::Entry> entries;
    for (int count = fuzz.ConsumeIntegralInRange(0, 14); count > 0; --count) {
        std::u16string key = AnyKey(fuzz);
        entries.emplace_back(std::move(key), AnyValue(fuzz));
    }
    if (fuzz.ConsumeIntegralInRange(0, 7) == 0) entries.emplace_back(u"NomGrandeur", AnyText(fuzz, 70000));
    PropertySet bag(std::move(entries));

    CallLog driver_log;
    FakeDriverApi api(driver_log);
    api.model = fuzz.ConsumeIntegral<int16_t>();
    api.reading = fuzz.ConsumeIntegral<int32_t>();
    api.sensor.minimum = AnyFloat(fuzz);
    api.sensor.maximum = AnyFloat(fuzz);
    World world(api);

    const std::vector<int32_t> kRestoreErrors = {
        error_number::kOverflow, error_number::kTypeMismatch, error_number::kInvalidPropertyValue};
    const std::vector<int32_t> kRunErrors = {error_number::kOverflow,
                                             error_number::kSubscriptOutOfRange};
    Answers([&] { world.control.ReadProperties(bag); }, kRestoreErrors);
    CheckSavedTextLengths(world.control);
    Answers([&] { world.control.UserControl_Resize(); }, kRunErrors);
    Answers([&] { world.control.Timer1_Timer(); }, kRunErrors);
    Answers([&] { world.control.Timer2_Timer(); }, kRunErrors);
    CheckSavedTextLengths(world.control);
    return 0;
}
