// A text field of a fixed number of characters: shorter texts are padded with spaces, longer ones
// cut; before anything is stored it holds NUL characters.
#pragma once

#include <cstddef>
#include <string>

namespace nydrax1 {

template <std::size_t Length>
class FixedText {
public:
    static constexpr std::size_t kLength = Length;

    FixedText() : text_(Length, u'\0') {}

    FixedText& operator=(const std::u16string& text) {
        text_ = text.substr(0, Length);
        text_.resize(Length, u' ');
        return *this;
    }

    const std::u16string& str() const noexcept { return text_; }

private:
    std::u16string text_;
};

}  // namespace nydrax1
