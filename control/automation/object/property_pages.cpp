// The pages that a designer's "Properties..." opens (ISpecifyPropertyPages): the control's own
// page (channel, range, interval) and the system's stock colour page for BackColor.
#include "nydra_control.h"

namespace nydrax1 {

STDMETHODIMP NydraControl::GetPages(CAUUID* pages) noexcept {
    if (!pages) return E_POINTER;
    *pages = CAUUID{0, nullptr};
    static const GUID kPages[] = {CLSID_nydraPropertyPage, kStockColorPageClsid};
    constexpr ULONG kCount = sizeof kPages / sizeof *kPages;
    auto* list = static_cast<GUID*>(CoTaskMemAlloc(sizeof kPages));
    if (!list) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < kCount; ++i) list[i] = kPages[i];
    *pages = CAUUID{kCount, list};
    return S_OK;
}

}  // namespace nydrax1
