// The settings of nydra1 saved with Form1, as a property bag that the control restores from.
#pragma once

#include <ocidl.h>
#include <wrl/client.h>

namespace demo {

// HIMETRIC extent of nydra1 (its 2535 x 495 twips).
constexpr SIZEL kNydra1Extent = {4471, 873};

Microsoft::WRL::ComPtr<IPropertyBag> Nydra1Settings();

}  // namespace demo
