// skin preview: draws a skin (a skin file or a packed launcher's) as a player would see it, to
// a PNG picture, without network.
#include <QApplication>
#include <QBuffer>
#include <filesystem>
#include <iostream>

#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/config/appended_config.hpp"
#include "platform/display/font_language.hpp"
#include "ui/skin/skin_preview.hpp"

namespace launcherctl {

namespace {

// The skin's place: a packed launcher's record names it; any other file is a skin file.
launcher::ui::SkinSource SourceOf(const std::string& path,
                                  const launcher::profile::Profile& profile) {
    launcher::ui::SkinSource source{path, 0, 0, profile.Require("blowfish", "skin_password"),
                                    launcher::ui::SkinContext{profile.AnsiCodepage()}};
    try {
        const auto record = launcher::config::ReadExecutableStructure(
            path, launcher::config::ConfigKeys::FromProfile(profile));
        if (record.SkinSize <= 0)
            throw launcher::FormatError(path + ": the launcher carries no skin");
        source.offset = record.SkinOffset;
        source.size = record.SkinSize;
    } catch (const launcher::config::NotConfiguredError&) {
        source.size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    }
    return source;
}

int Preview(const Args& args) {
    const std::string input = args.Positional(0, "FILE");
    const std::string output = args.RequireOption("output");
    const launcher::ui::SkinSource source = SourceOf(input, args.Profile());
    // Drawn off screen: the preview needs no display. Its texts take the faces the launcher's
    // take, whatever this desktop's language.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    launcher::platform::MatchFontsForLanguage(
        launcher::platform::FontLanguageOfCodepage(args.Profile().AnsiCodepage()));
    int argc = 1;
    char name[] = "launcherctl";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    const QImage picture = launcher::ui::RenderSkinPreview(source);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    launcher::ReplaceFile(output, {std::string_view(png.constData(), png.size())});
    std::cout << output << ": " << picture.width() << "x" << picture.height() << '\n';
    return 0;
}

const bool registered = RegisterCommand(
    {"skin preview",
     "FILE -o PICTURE.png",
     "Draws a skin's window as players see it, without a display.",
     {{"FILE", "a compiled skin or a packed launcher"}, {"-o PICTURE.png", "the picture to write"}},
     Preview});

}  // namespace

}  // namespace launcherctl
