/*
 * Binds each DriverApi function to the export of the same name in a library loaded on demand.
 * Every method calls Bind, which asks Address for its entry: Address loads the library once, by
 * file name or by the path the locator returns, looks the name up in kEntryNames at the entry's
 * index, and stores the address in entries_. A failed load or lookup throws before anything is
 * stored, so a later call tries again. Bind casts the address to the stdcall signature its method
 * spells out, which must match the export.
 */
#include "library_driver_api.h"

#include "automation_error.h"

namespace nydrax1 {
namespace {

// Indexed by Entry, so these names must stay in the enum's order.
const char* const kEntryNames[] = {
    "Connecter", "Deconnecter", "lisEA", "lisEBBloc", "lisEF", "lisEB", "IdentifierCapteur",
    "calibreKRV", "MetsSB", "MetsSA", "MetsSBloc", "emets", "recois", "MonopoliserNydra",
    "LibererNydra", "vide_tampon", "version"};

// Copies each wide character as one UTF-16 unit.
std::u16string ToUtf16(const std::wstring& text) { return std::u16string(text.begin(), text.end()); }

// Copies each byte as one unit, which suits the ASCII entry names.
std::u16string ToUtf16(const char* ascii) {
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

}  // namespace

LibraryDriverApi::LibraryDriverApi(std::wstring file_name, Locator locate)
    : file_name_(std::move(file_name)), locate_(std::move(locate)) {}

LibraryDriverApi& LibraryDriverApi::Shared() {
    // Built with the default file name and no locator at its first use.
    static LibraryDriverApi binding;  // never destroyed before the process ends; never unloads
    return binding;
}

FARPROC LibraryDriverApi::Address(Entry entry) {
    if (entries_[entry]) return entries_[entry];
    if (!library_) {
        if (!locate_) {
            // Without a locator, the name is searched for by the system's usual rules.
            library_ = LoadLibraryW(file_name_.c_str());
        } else if (const std::wstring path = locate_(); !path.empty()) {
            // The library's own dependencies are then looked for beside it first.
            library_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
        // An empty path from the locator also ends here, and the error names file_name_ rather
        // than any path.
        if (!library_) ThrowFileNotFound(ToUtf16(file_name_));
    }
    const FARPROC address = GetProcAddress(library_, kEntryNames[entry]);
    if (!address) ThrowEntryPointNotFound(ToUtf16(kEntryNames[entry]), ToUtf16(file_name_));
    // Stored only after a successful lookup, so a missing entry is looked for again at each call.
    entries_[entry] = address;
    return address;
}

int16_t LibraryDriverApi::Connecter(char* identification) {
    return Bind<int16_t __stdcall(char*)>(kConnecter)(identification);
}

int16_t LibraryDriverApi::Deconnecter() { return Bind<int16_t __stdcall()>(kDeconnecter)(); }

int32_t LibraryDriverApi::lisEA(int16_t channel) {
    return Bind<int32_t __stdcall(int16_t)>(kLisEA)(channel);
}

int32_t LibraryDriverApi::lisEBBloc() { return Bind<int32_t __stdcall()>(kLisEBBloc)(); }

int32_t LibraryDriverApi::lisEF(int16_t counter) {
    return Bind<int32_t __stdcall(int16_t)>(kLisEF)(counter);
}

int16_t LibraryDriverApi::lisEB(int16_t input) {
    return Bind<int16_t __stdcall(int16_t)>(kLisEB)(input);
}

int16_t LibraryDriverApi::IdentifierCapteur(int16_t channel, float* minimum, float* maximum,
                                            char* quantity, char* symbol, char* unit) {
    return Bind<int16_t __stdcall(int16_t, float*, float*, char*, char*, char*)>(
        kIdentifierCapteur)(channel, minimum, maximum, quantity, symbol, unit);
}

int16_t LibraryDriverApi::calibreKRV(int16_t channel, int16_t range) {
    return Bind<int16_t __stdcall(int16_t, int16_t)>(kCalibreKRV)(channel, range);
}

int16_t LibraryDriverApi::MetsSB(int16_t output, int16_t value) {
    return Bind<int16_t __stdcall(int16_t, int16_t)>(kMetsSB)(output, value);
}

int16_t LibraryDriverApi::MetsSA(int16_t output, int16_t value) {
    return Bind<int16_t __stdcall(int16_t, int16_t)>(kMetsSA)(output, value);
}

int16_t LibraryDriverApi::MetsSBloc(int32_t value) {
    return Bind<int16_t __stdcall(int32_t)>(kMetsSBloc)(value);
}

// The library is told only the count; the buffer's length is the caller's promise.
int32_t LibraryDriverApi::emets(char* command, int32_t count, std::size_t) {
    return Bind<int32_t __stdcall(char*, int32_t)>(kEmets)(command, count);
}

int32_t LibraryDriverApi::recois(char* reply, int32_t count, std::size_t) {
    return Bind<int32_t __stdcall(char*, int32_t)>(kRecois)(reply, count);
}

int16_t LibraryDriverApi::MonopoliserNydra() {
    return Bind<int16_t __stdcall()>(kMonopoliserNydra)();
}

int32_t LibraryDriverApi::LibererNydra() { return Bind<int32_t __stdcall()>(kLibererNydra)(); }

int16_t LibraryDriverApi::vide_tampon() { return Bind<int16_t __stdcall()>(kVideTampon)(); }

int16_t LibraryDriverApi::version(char* text, int32_t size) {
    return Bind<int16_t __stdcall(char*, int32_t)>(kVersion)(text, size);
}

}  // namespace nydrax1
