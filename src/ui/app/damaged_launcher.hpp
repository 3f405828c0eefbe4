#pragma once
// Telling a player who started a damaged or unconfigured launcher (by a double-click, with no
// terminal to show standard error) that the file must be downloaded again.

namespace launcher::ui {

inline constexpr char kDamagedLauncherText[] = "启动登陆器失败，登陆器已损坏，请重新下载登陆器。";

// Whether a message box can reach the player: false on the headless platforms, where a box
// would wait for an answer nobody can give.
bool DisplayAvailable();

// The error box, captioned "提示"; returns when the player closes it.
void ShowDamagedLauncherBox();

}  // namespace launcher::ui
