// The driver library bound at run time: loaded by file name at the first call of any of its
// functions and never unloaded; each entry point found by its exact name at its own first call.
// A library that cannot be loaded raises error 53 and a missing entry point error 453, and the
// next call tries again. A driver host, which must find the library where the control in its
// host's process would, gives the search of its own (a full path, empty when none was found).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "../driver_api.h"

namespace nydrax1 {

class LibraryDriverApi : public DriverApi {
public:
    using Locator = std::function<std::wstring()>;

    explicit LibraryDriverApi(std::wstring file_name = L"nydracomm32.dll", Locator locate = nullptr);

    // The one binding that every control of the process shares, as they share the library's link.
    static LibraryDriverApi& Shared();

    int16_t Connecter(char* identification) override;
    int16_t Deconnecter() override;
    int32_t lisEA(int16_t channel) override;
    int32_t lisEBBloc() override;
    int32_t lisEF(int16_t counter) override;
    int16_t lisEB(int16_t input) override;
    int16_t IdentifierCapteur(int16_t channel, float* minimum, float* maximum, char* quantity,
                              char* symbol, char* unit) override;
    int16_t calibreKRV(int16_t channel, int16_t range) override;
    int16_t MetsSB(int16_t output, int16_t value) override;
    int16_t MetsSA(int16_t output, int16_t value) override;
    int16_t MetsSBloc(int32_t value) override;
    int32_t emets(char* command, int32_t count, std::size_t length) override;
    int32_t recois(char* reply, int32_t count, std::size_t length) override;
    int16_t MonopoliserNydra() override;
    int32_t LibererNydra() override;
    int16_t vide_tampon() override;
    int16_t version(char* text, int32_t size) override;

private:
    enum Entry {
        kConnecter, kDeconnecter, kLisEA, kLisEBBloc, kLisEF, kLisEB, kIdentifierCapteur,
        kCalibreKRV, kMetsSB, kMetsSA, kMetsSBloc, kEmets, kRecois, kMonopoliserNydra,
        kLibererNydra, kVideTampon, kVersion, kEntryCount
    };

    FARPROC Address(Entry entry);

    template <typename Function>
    Function* Bind(Entry entry) {
        return reinterpret_cast<Function*>(reinterpret_cast<void*>(Address(entry)));
    }

    std::wstring file_name_;
    Locator locate_;
    HMODULE library_ = nullptr;
    FARPROC entries_[kEntryCount] = {};
};

}  // namespace nydrax1
