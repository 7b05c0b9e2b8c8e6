#include "driver.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "checked_math.h"

namespace nydrax1 {
namespace {

// A text's ANSI bytes in a buffer that the library may fill to its limit: at least `room` bytes
// (the field's length, the caller's text length, or the count the library is told) plus a NUL,
// zero past the text. A text whose ANSI form is shorter than its characters (a surrogate pair
// becomes one default character) or a count larger than the text never leaves the library less
// room than it may write.
class AnsiBuffer {
public:
    AnsiBuffer(const CodePage& code_page, const std::u16string& text, std::size_t length,
               std::size_t room = 0)
        : code_page_(code_page) {
        const std::string bytes = code_page.ToAnsi(text);
        kept_ = std::max(bytes.size(), length);
        size_ = std::max(kept_, room);
        // calloc: a large count costs no zero-filling pass, and a size that cannot be had is
        // refused as memory running out rather than handed to the library.
        bytes_.reset(static_cast<char*>(std::calloc(size_ + 1, 1)));
        if (!bytes_) throw std::bad_alloc();
        std::copy(bytes.begin(), bytes.end(), bytes_.get());
    }

    char* data() noexcept { return bytes_.get(); }
    // The bytes that the library may write, before the NUL.
    std::size_t size() const noexcept { return size_; }

    // The text's own part of the buffer, converted back whole (NULs and what follows included).
    std::u16string Text() const { return code_page_.FromAnsi(std::string(bytes_.get(), kept_)); }

private:
    struct Free {
        void operator()(char* bytes) const noexcept { std::free(bytes); }
    };

    const CodePage& code_page_;
    std::unique_ptr<char, Free> bytes_;
    std::size_t kept_ = 0;
    std::size_t size_ = 0;
};

// emets and recois: the library may write the caller's text length or the count it is told,
// whichever is larger; the caller's text keeps its length.
template <typename Call>
int32_t Exchange(const CodePage& code_page, std::u16string& text, int32_t count, Call call) {
    const std::size_t length = text.size();
    AnsiBuffer buffer(code_page, text, length, count > 0 ? static_cast<std::size_t>(count) : 0);
    const int32_t result = call(buffer.data(), buffer.size());
    text = buffer.Text();
    text.resize(length, u'\0');
    return result;
}

}  // namespace

int16_t Driver::Connecter(std::u16string& identification) {
    AnsiBuffer buffer(code_page_, identification, kIdentificationLength);
    const int16_t result = api_.Connecter(buffer.data());
    identification = buffer.Text();
    return result;
}

void Driver::Deconnecter() { api_.Deconnecter(); }

int32_t Driver::lisEA(int32_t channel) { return api_.lisEA(ToInt16(channel)); }

int32_t Driver::lisEBBloc() { return api_.lisEBBloc(); }

int32_t Driver::lisEF(int32_t counter) { return api_.lisEF(ToInt16(counter)); }

int16_t Driver::lisEB(int32_t input) { return api_.lisEB(ToInt16(input)); }

int16_t Driver::IdentifierCapteur(int32_t channel, float* minimum, float* maximum,
                                  std::u16string& quantity, std::u16string& symbol,
                                  std::u16string& unit) {
    const int16_t channel16 = ToInt16(channel);
    AnsiBuffer quantity_buffer(code_page_, quantity, kQuantityLength);
    AnsiBuffer symbol_buffer(code_page_, symbol, kSymbolLength);
    AnsiBuffer unit_buffer(code_page_, unit, kUnitLength);
    const int16_t result = api_.IdentifierCapteur(channel16, minimum, maximum,
                                                  quantity_buffer.data(), symbol_buffer.data(),
                                                  unit_buffer.data());
    quantity = quantity_buffer.Text();
    symbol = symbol_buffer.Text();
    unit = unit_buffer.Text();
    return result;
}

void Driver::calibreKRV(int32_t channel, int32_t range) {
    const int16_t channel16 = ToInt16(channel);
    api_.calibreKRV(channel16, ToInt16(range));
}

int16_t Driver::MetsSB(int32_t output, int32_t value) {
    const int16_t output16 = ToInt16(output);
    return api_.MetsSB(output16, ToInt16(value));
}

int16_t Driver::MetsSA(int32_t output, int32_t value) {
    const int16_t output16 = ToInt16(output);
    return api_.MetsSA(output16, ToInt16(value));
}

int16_t Driver::MetsSBloc(int32_t value) { return api_.MetsSBloc(value); }

int32_t Driver::emets(std::u16string& command, int32_t count) {
    return Exchange(code_page_, command, count,
                    [&](char* buffer, std::size_t room) { return api_.emets(buffer, count, room); });
}

int32_t Driver::recois(std::u16string& reply, int32_t count) {
    return Exchange(code_page_, reply, count,
                    [&](char* buffer, std::size_t room) { return api_.recois(buffer, count, room); });
}

int16_t Driver::MonopoliserNydra() { return api_.MonopoliserNydra(); }

int32_t Driver::LibererNydra() { return api_.LibererNydra(); }

}  // namespace nydrax1
