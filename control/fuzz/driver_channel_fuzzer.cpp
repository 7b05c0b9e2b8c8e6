// Both decoders of the driver host's channel on any bytes: the driver host's reading of a request
// (served to a library that fills all the room it is given) and the control's reading of a reply
// into caller buffers of exactly the sizes the request gave. A reply that is refused leaves every
// buffer as it was; one that is taken never writes past a buffer nor over the NUL after a text.
// The first byte chooses the decoder (and for a reply, the function), the rest is the block.
#include <cstring>
#include <vector>

#include "automation_error.h"
#include "driver/remote/reply.h"
#include "driver/remote/serve.h"
#include "fuzz_support.h"

using namespace nydrax1;
using namespace nydrax1::remote;
using nydrax1::fuzz::Check;

namespace {

// Fills every text's whole room and checks that the NUL after it is there.
class FillingLibrary : public DriverApi {
public:
    int16_t Connecter(char* text) override { return Fill(text, kIdentificationLength); }
    int16_t Deconnecter() override { return 0; }
    int32_t lisEA(int16_t channel) override { return channel; }
    int32_t lisEBBloc() override { return 1; }
    int32_t lisEF(int16_t counter) override { return counter; }
    int16_t lisEB(int16_t input) override { return input; }
    int16_t IdentifierCapteur(int16_t, float* minimum, float* maximum, char* quantity, char* symbol,
                              char* unit) override {
        *minimum = *maximum;
        return static_cast<int16_t>(Fill(quantity, kQuantityLength) + Fill(symbol, kSymbolLength) +
                                    Fill(unit, kUnitLength));
    }
    int16_t calibreKRV(int16_t, int16_t) override { return 0; }
    int16_t MetsSB(int16_t, int16_t value) override { return value; }
    int16_t MetsSA(int16_t, int16_t value) override { return value; }
    int16_t MetsSBloc(int32_t) override { return 0; }
    int32_t emets(char* text, int32_t, std::size_t length) override { return Fill(text, length); }
    int32_t recois(char* text, int32_t, std::size_t length) override { return Fill(text, length); }
    int16_t MonopoliserNydra() override { throw AutomationError(453, u"Can't find DLL entry point"); }
    int32_t LibererNydra() override { return 0; }
    int16_t vide_tampon() override { return 0; }
    // A size of 0 or less is passed on as the caller gave it, with an empty buffer.
    int16_t version(char* text, int32_t size) override { return Fill(text, size > 0 ? size : 0); }

private:
    static int16_t Fill(char* text, std::size_t length) {
        std::memset(text, 'F', length);
        Check(text[length] == '\0');
        return 1;
    }
};

void ServeRequest(const uint8_t* data, std::size_t size) {
    // Room for any text of the input and more; the data area's full megabyte would only slow the runs.
    std::vector<unsigned char> block(kDataOffset + 2 * size + 1024, 0);
    std::memcpy(block.data(), data, size);
    FillingLibrary library;
    const Served served = Serve(library, block.data(), block.size());
    if (served != Served::kReplied) return;
    // What was served decodes as a reply to it.
    BlockHeader header;
    std::memcpy(&header, block.data(), sizeof header);
    Check(header.magic == kMagic && header.status != static_cast<uint32_t>(Status::kRequest));
}

// A caller's buffers for one function, each followed by its NUL and a guard byte.
struct Buffers {
    std::vector<std::vector<char>> storage;
    CallBuffers call;
    float minimum = 1, maximum = 2;

    explicit Buffers(Function function, std::size_t length) {
        switch (function) {
            case Function::kConnecter: Add(kIdentificationLength); break;
            case Function::kIdentifierCapteur:
                Add(kQuantityLength), Add(kSymbolLength), Add(kUnitLength);
                call.minimum = &minimum;
                call.maximum = &maximum;
                break;
            case Function::kEmets:
            case Function::kRecois:
            case Function::kVersion: Add(length); break;
            default: break;
        }
    }
    void Add(std::size_t length) {
        storage.emplace_back(length + 2, 'c');
        storage.back()[length] = '\0';
    }
    bool GuardsHold() const {
        for (std::size_t i = 0; i < storage.size(); ++i)
            if (storage[i][call.lengths[i]] != '\0' || storage[i][call.lengths[i] + 1] != 'c') return false;
        return true;
    }
    void Bind() {
        for (std::size_t i = 0; i < storage.size(); ++i) call.Add(storage[i].data(), storage[i].size() - 2);
    }
};

void DecodeAnyReply(Function function, const uint8_t* data, std::size_t size) {
    Buffers buffers(function, size % 300);
    buffers.Bind();
    const std::vector<std::vector<char>> before = buffers.storage;
    const float minimum = buffers.minimum, maximum = buffers.maximum;
    try {
        DecodeReply(data, size, 1, function, buffers.call);
        Check(buffers.GuardsHold());
    } catch (const MalformedReply&) {
        Check(buffers.storage == before && buffers.minimum == minimum && buffers.maximum == maximum);
    } catch (const AutomationError& error) {
        Check(error.number() > 0 && error.description().size() <= kMaxDescriptionLength);
        Check(buffers.storage == before);
    } catch (const std::bad_alloc&) {
        Check(buffers.storage == before);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    if (choice % 2 == 0) {
        ServeRequest(data + 1, size - 1);
    } else {
        const auto function = static_cast<Function>((choice / 2) % static_cast<uint32_t>(Function::kCount));
        // The block exactly as long as the input, so that its end is where a read must stop.
        std::vector<uint8_t> block(data + 1, data + size);
        DecodeAnyReply(function, block.data(), block.size());
    }
    return 0;
}
