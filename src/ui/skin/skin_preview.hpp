#pragma once
// A skin drawn the way a player sees it, without network or controller: the backdrop's images
// under the window, a sample server tree and status line, so operators check a skin before
// shipping it.

#include <QImage>

#include "ui/skin/main_form.hpp"

namespace launcher::ui {

// Needs a QApplication. Throws FormatError when the skin cannot be read or builds no control.
QImage RenderSkinPreview(const SkinSource& source);

}  // namespace launcher::ui
