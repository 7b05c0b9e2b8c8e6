// The control's settings block (settings_stream.h) moved through a COM stream: the one reader and
// the one writer that both IPersistStreamInit and IPersistStorage use.
#pragma once

#include <objidl.h>

#include "property_set.h"

namespace nydrax1 {

// Reads one whole block and decodes it; a stream that ends early or holds a damaged block raises
// the invalid-file-format error (321) before anything is returned.
PropertySet ReadSettingsBlock(IStream* stream);

// Encodes the settings and writes the block; a failing or short write raises com::Win32Error.
void WriteSettingsBlock(IStream* stream, const PropertySet& settings);

}  // namespace nydrax1
