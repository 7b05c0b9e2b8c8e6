// The caller's side of one call as it crosses to the driver host: where the texts and float fields
// that the call reads and fills live in the caller's memory.
#pragma once

#include <cstddef>

#include "channel_block.h"

namespace nydrax1::remote {

struct CallBuffers {
    std::size_t text_count = 0;
    char* texts[kMaxTexts] = {};
    std::size_t lengths[kMaxTexts] = {};  // bytes before the NUL that follows each text
    float* minimum = nullptr;             // IdentifierCapteur's bounds, read and filled
    float* maximum = nullptr;

    void Add(char* text, std::size_t length) {
        texts[text_count] = text;
        lengths[text_count++] = length;
    }

    // Whether the texts fit in the shared block's data area.
    bool Fits() const {
        std::size_t total = 0;
        for (std::size_t i = 0; i < text_count; ++i) {
            if (lengths[i] > kMaxTextLength - total) return false;
            total += lengths[i];
        }
        return true;
    }
};

}  // namespace nydrax1::remote
