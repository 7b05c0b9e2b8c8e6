// Drawing for containers that show the control while it has no window of its own, print it or
// keep it in a metafile (IViewObject2). The face is scaled into the bounds given, in the units of
// the device context, so the target's resolution is the device's own.
#include "nydra_control.h"

namespace nydrax1 {

STDMETHODIMP NydraControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc,
                                LPCRECTL bounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                                ULONG_PTR) noexcept {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (!dc || !bounds) return E_INVALIDARG;
    const RECT place = {bounds->left, bounds->top, bounds->right, bounds->bottom};
    ControlWindow::Draw(dc, place, SIZE{host_.Width(), host_.Height()}, host_.label(), host_.BackColor());
    return S_OK;
}

STDMETHODIMP NydraControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC,
                                       LOGPALETTE** palette) noexcept {
    if (!palette) return E_POINTER;
    *palette = nullptr;
    return S_FALSE;  // any colours will do
}

// The sink hears of every change of the face (FaceChanged); ADVF_PRIMEFIRST: of the present one
// at once.
STDMETHODIMP NydraControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) noexcept {
    view_aspects_ = aspects;
    view_flags_ = flags;
    view_sink_ = sink;
    if (sink && (flags & ADVF_PRIMEFIRST)) FaceChanged();
    return S_OK;
}

STDMETHODIMP NydraControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) noexcept {
    if (aspects) *aspects = view_aspects_;
    if (flags) *flags = view_flags_;
    if (sink) view_sink_.CopyTo(sink);
    return S_OK;
}

STDMETHODIMP NydraControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) noexcept {
    return GetExtent(aspect, size);
}

}  // namespace nydrax1
