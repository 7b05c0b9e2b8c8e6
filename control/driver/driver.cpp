#include "driver.h"

#include <vector>

#include "../checked_math.h"

namespace nydrax1 {
namespace {

// A text's ANSI bytes followed by a NUL, handed to the library and read back whole.
class AnsiBuffer {
public:
    AnsiBuffer(const CodePage& code_page, const std::u16string& text) : code_page_(code_page) {
        const std::string bytes = code_page.ToAnsi(text);
        bytes_.assign(bytes.begin(), bytes.end());
        length_ = bytes_.size();
        bytes_.push_back('\0');
    }

    char* data() noexcept { return bytes_.data(); }

    std::u16string Text() const {
        return code_page_.FromAnsi(std::string(bytes_.data(), length_));
    }

private:
    const CodePage& code_page_;
    std::vector<char> bytes_;
    std::size_t length_ = 0;
};

}  // namespace

int16_t Driver::Connecter(std::u16string& identification) {
    AnsiBuffer buffer(code_page_, identification);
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
    AnsiBuffer quantity_buffer(code_page_, quantity);
    AnsiBuffer symbol_buffer(code_page_, symbol);
    AnsiBuffer unit_buffer(code_page_, unit);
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
    AnsiBuffer buffer(code_page_, command);
    const int32_t result = api_.emets(buffer.data(), count);
    command = buffer.Text();
    return result;
}

int32_t Driver::recois(std::u16string& reply, int32_t count) {
    AnsiBuffer buffer(code_page_, reply);
    const int32_t result = api_.recois(buffer.data(), count);
    reply = buffer.Text();
    return result;
}

int16_t Driver::MonopoliserNydra() { return api_.MonopoliserNydra(); }

int32_t Driver::LibererNydra() { return api_.LibererNydra(); }

}  // namespace nydrax1
