#pragma once
// A skin block `pack --skin` takes: the controls a player needs, compiled with the compiled-in
// profile. `caption` tells one skin from another.

#include <string>

#include "core/profile/profile.hpp"
#include "core/skin/skin_block.hpp"

namespace launcherctl_test {

inline std::string CompiledSkin(const std::string& caption = "launcher") {
    namespace skin = launcher::skin;
    const auto control = [](const char* class_name, const char* name) {
        skin::Object object;
        object.class_name = class_name;
        object.name = name;
        return object;
    };
    skin::Object root = control("TMainForm", "MainForm");
    root.properties.push_back({"Caption", skin::Value::Utf8Text(caption)});
    root.children = {control("TuStartBtton", "Start"), control("TuTreeView", "Servers"),
                     control("TuInfLable", "Status")};
    const launcher::Bytes block = skin::BuildSkinBlock(
        root, launcher::profile::Profile::Embedded().Require("blowfish", "skin_password"));
    return std::string(block.begin(), block.end());
}

}  // namespace launcherctl_test
