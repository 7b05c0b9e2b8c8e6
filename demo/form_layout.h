// The design of Form1: each child window with its place in twips, its text, colours and font,
// in tab order for the children that take the focus.
#pragma once

#include <windows.h>

namespace demo {

constexpr int kFormClientWidth = 11985;   // twips
constexpr int kFormClientHeight = 6585;
constexpr COLORREF kFormBackColor = 0x00C0E0FF;  // light orange
constexpr COLORREF kResultBackColor = 0x00C0FFFF;  // light yellow
constexpr COLORREF kSystemTextColor = 0x80000008;   // COLOR_WINDOWTEXT, resolved when painting
constexpr const wchar_t* kFormCaption =
    L"CONVERSION Analogique Num\u00E9rique sur l'entr\u00E9e EA0 d'NYDRA KRT 1";

enum class ChildKind { kTextBox, kResultBox, kLabel, kCentredLabel, kButton };

enum ChildId {
    kCommand1 = 101, kText2, kText4, kText7, kText1, kText3, kText5,
    kLabel2, kLabel9, kLabel4, kLabel5, kLabel3
};

struct ChildDesign {
    ChildId id;
    ChildKind kind;
    int left, top, width, height;  // twips
    const wchar_t* text;
    COLORREF text_color;
    COLORREF back_color;
    const wchar_t* font_name;
    int font_hundredths_of_point;
    bool bold;
};

// Creation order is tab order: Command1, Text2, Text4, Text7, Text1, Text3, Text5, then labels.
constexpr ChildDesign kChildren[] = {
    {kCommand1, ChildKind::kButton, 360, 5760, 1092, 612, L"Quitter", kSystemTextColor,
     0x00FFFFFF, nullptr, 0, false},
    {kText2, ChildKind::kResultBox, 7920, 4080, 852, 552, L"", kSystemTextColor, kResultBackColor,
     L"MS Sans Serif", 1800, true},
    {kText4, ChildKind::kResultBox, 7920, 3120, 855, 495, L"", kSystemTextColor, kResultBackColor,
     L"MS Sans Serif", 1800, true},
    {kText7, ChildKind::kResultBox, 7800, 2160, 2295, 495, L"", kSystemTextColor,
     kResultBackColor, L"MS Sans Serif", 1800, true},
    {kText1, ChildKind::kTextBox, 1920, 240, 9495, 375,
     L"Relier l'interface NYDRA au port s\u00E9rie N\u00B01 de l'ordinateur (COM1)", 0x00FF8080,
     kFormBackColor, L"MS Sans Serif", 1350, true},
    {kText3, ChildKind::kTextBox, 840, 960, 5295, 285,
     L"Brancher l'interface sur le secteur et basculer l'interrupteur", kSystemTextColor,
     kFormBackColor, L"MS Sans Serif", 825, true},
    {kText5, ChildKind::kTextBox, 1320, 1320, 4335, 285,
     L"Les 2 DEL vertes doivent \u00EAtre allum\u00E9es", 0x0000C000, kFormBackColor,
     L"MS Sans Serif", 825, true},
    {kLabel2, ChildKind::kLabel, 7800, 1440, 3375, 495, L"Entr\u00E9e Analogique EA0", 0x000000C0,
     kFormBackColor, L"MS Sans Serif", 1350, true},
    {kLabel9, ChildKind::kLabel, 10440, 2280, 855, 255, L"Binaire", kSystemTextColor,
     kFormBackColor, L"MS Sans Serif", 975, true},
    {kLabel4, ChildKind::kLabel, 9000, 3120, 1455, 255, L"Hexad\u00E9cimal", kSystemTextColor,
     kFormBackColor, L"MS Sans Serif", 975, true},
    {kLabel5, ChildKind::kLabel, 9000, 4080, 1215, 255, L"D\u00E9cimal", kSystemTextColor,
     kFormBackColor, L"MS Sans Serif", 975, true},
    {kLabel3, ChildKind::kCentredLabel, 9360, 6240, 1215, 255, L"nydraX1, 2026",
     kSystemTextColor, kFormBackColor, L"MS Serif", 675, false},
};

// The rectangle drawn around the result area by four lines (left, top, right and bottom sides).
constexpr RECT kResultFrame = {7200, 960, 11520, 5400};

struct PictureDesign {
    int left, top, width, height;  // twips
};
constexpr PictureDesign kImage1 = {120, 1680, 6885, 3480};
constexpr PictureDesign kImage2 = {10800, 5640, 720, 720};
constexpr PictureDesign kNydra1 = {2400, 5760, 2535, 495};

// Resource identifiers.
constexpr int kIconResource = 1;
constexpr int kImage1Resource = 101;
constexpr int kImage2Resource = 102;

}  // namespace demo
