#pragma once
// Checks a skin against what the launcher reads, before a player sees it: classes, properties and
// values the launcher would skip, pictures that hold no image, controls placed outside their
// window, names used twice and the controls a player needs.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/skin/component_stream.hpp"

namespace launcher::skin {

struct SkinFinding {
    std::optional<SourcePosition> at;  // in the text form, when the skin came from one
    std::string where;                 // "StartButton.Picture": the object and the property
    std::string message;
    bool error = false;  // the skin cannot be built as it stands (a picture file is missing)
};

// Tells what an asset reference ("@file:NAME" / "@picture:NAME") of the text form points at:
// empty when it names a readable picture, else why not.
using AssetProbe = std::function<std::optional<std::string>(const std::string& reference)>;

// `positions` (from TextToObject) gives each finding its line and column. String values that
// are asset references go to `probe`; without one they are taken as they stand.
std::vector<SkinFinding> CheckSkin(const Object& root, const ObjectPositions* positions = nullptr,
                                   const AssetProbe& probe = {});

}  // namespace launcher::skin
