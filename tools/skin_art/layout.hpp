#pragma once
// Where the demo skin's parts sit in its 900 x 560 window. demo/skin/demo_skin.txt places its
// controls on these rectangles; `skin_art --preview` composes both to check that they meet.

#include <QRect>
#include <QString>
#include <vector>

namespace skin_art::layout {

inline constexpr int kWidth = 900;
inline constexpr int kHeight = 560;
// The visible body; outside it only the soft shadow remains.
inline constexpr QRect kBody{12, 12, 876, 536};
inline constexpr int kBodyRadius = 18;
inline constexpr int kHeaderBottom = 96;
inline constexpr QRect kTitle{34, 16, 270, 76};

struct Panel {
    QRect frame;
    QString heading;  // drawn in the panel's top band; empty: no band
};

inline const std::vector<Panel> kPanels{
    {{28, 104, 212, 350}, QStringLiteral("服务器列表")},
    {{252, 104, 380, 350}, QStringLiteral("最新公告")},
    {{644, 104, 228, 350}, QStringLiteral("账号登录")},
    {{28, 464, 844, 72}, QString()},
};
inline constexpr int kPanelBand = 26;

// Sunken slots drawn around controls that paint themselves (tree, browser, edits, bars).
inline const std::vector<QRect> kSlots{
    {36, 134, 196, 312},   // server tree
    {260, 134, 364, 312},  // news browser
    {700, 138, 160, 24},   // account
    {700, 170, 160, 24},   // password
    {700, 202, 160, 22},   // resolution box
    {36, 470, 828, 20},    // status line
    {104, 496, 756, 12},   // current file progress
    {104, 516, 756, 12},   // overall progress
};

}  // namespace skin_art::layout
