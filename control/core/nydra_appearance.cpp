// The control's face and life span: the resize operation that measures, recalibrates and lays
// the label over the whole control, the background colour and interval properties, and
// termination.
#include <cmath>

#include "checked_math.h"
#include "nydra.h"

namespace nydrax1 {
namespace {

constexpr int32_t kMinimumHeight = 200;   // twips
constexpr int32_t kMinimumWidth = 1200;   // twips
constexpr int32_t kTwipsPerPoint = 20;
constexpr int32_t kSmallestFontSize = 6;  // points

}  // namespace

void nydra::UserControl_Resize() {
    LimiterVoie(mVoie);
    const int32_t raw = Mesurer();
    if (mTypeNydra == 3 && mVoie < 16) driver_.calibreKRV(mVoie, mCalibre);
    Etalonner(mCalMin, mCalMax, ToInt16(mVoie), mCalibre);
    mValGrandeur = Convertir(raw);

    // Each of these is a size change of its own, which may run this operation again.
    if (host_.Height() < kMinimumHeight) host_.SetHeight(kMinimumHeight);
    if (host_.Width() < kMinimumWidth) host_.SetWidth(kMinimumWidth);

    // Ties go to the even size (the default rounding mode).
    const int32_t points = ToInt32(static_cast<int64_t>(
        std::nearbyint(static_cast<double>(host_.Height()) / kTwipsPerPoint)));
    host_.SetLabelFontSize(points <= kSmallestFontSize ? kSmallestFontSize : points);

    Mesurer();
    host_.SetLabelCaption(mTexte);
    host_.SetLabelBounds(0, 0, host_.Width(), host_.Height());
}

uint32_t nydra::get_BackColor() { return host_.BackColor(); }

void nydra::let_BackColor(uint32_t color) {
    host_.SetBackColor(color);
    host_.PropertyChanged(u"BackColor");
}

int32_t nydra::get_Interval() { return host_.Timer1Interval(); }

void nydra::let_Interval(int32_t milliseconds) {
    host_.SetTimer1Interval(milliseconds);
    host_.PropertyChanged(u"Interval");
}

// A control whose last reading failed is already disconnected.
void nydra::Terminate() {
    if (mTypeNydra >= 0) driver_.Deconnecter();
}

}  // namespace nydrax1
