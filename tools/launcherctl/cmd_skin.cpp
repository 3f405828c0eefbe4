// skin compile and skin decompile: the operator's skin between its text form (with picture
// files) and the enciphered block a launcher carries.
#include <filesystem>
#include <iostream>

#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/config/appended_config.hpp"
#include "core/skin/skin_block.hpp"
#include "skin_assets.hpp"

namespace launcherctl {

namespace {

namespace fs = std::filesystem;
namespace skin = launcher::skin;
using launcher::FormatError;

std::string SkinPassword(const Args& args) {
    return args.Profile().Require("blowfish", "skin_password");
}

std::optional<fs::path> AssetDir(const Args& args) {
    if (!args.Option("assets"))
        return std::nullopt;
    return fs::path(args.RequireOption("assets"));
}

int Compile(const Args& args) {
    const std::string form_path = args.Positional(0, "FORM.txt");
    const std::string out_path = args.RequireOption("output");
    skin::Object root;
    std::vector<skin::TextFormWarning> warnings;
    try {
        root = skin::TextToObject(ReadFile(form_path), args.Profile().AnsiCodepage(), &warnings);
    } catch (const skin::TextFormError& error) {
        throw FormatError(form_path + ": " + error.what());
    }
    for (const skin::TextFormWarning& warning : warnings)
        std::cerr << "launcherctl skin compile: warning: " << form_path << ": line " << warning.line
                  << ", column " << warning.column << ": " << warning.message << '\n';
    const auto assets = AssetDir(args);
    EmbedAssets(root, assets ? &*assets : nullptr);
    const launcher::Bytes block = skin::BuildSkinBlock(root, SkinPassword(args));
    launcher::ReplaceFile(
        out_path, {std::string_view(reinterpret_cast<const char*>(block.data()), block.size())});
    std::cout << "compiled " << out_path << " (" << block.size() << " bytes)\n";
    return 0;
}

// A packed launcher gives the skin range of its record; any other file is a skin block.
launcher::Bytes SkinBlockOf(const std::string& path, const Args& args) {
    const launcher::config::DiskFileBytes file(path);
    launcher::config::TExecutableStructure record;
    try {
        record = launcher::config::ReadExecutableStructure(
            file, launcher::config::ConfigKeys::FromProfile(args.Profile()));
    } catch (const launcher::config::NotConfiguredError&) {
        return file.ReadAt(0, static_cast<std::size_t>(file.Size()));
    }
    const std::int64_t offset = record.SkinOffset, size = record.SkinSize;
    if (offset < 0 || size <= 0 || offset > file.Size() || size > file.Size() - offset)
        throw FormatError("the launcher's skin range (offset " + std::to_string(offset) +
                          ", size " + std::to_string(size) + ") is not inside the file");
    return file.ReadAt(offset, static_cast<std::size_t>(size));
}

int Decompile(const Args& args) {
    const std::string path = args.Positional(0, "FILE");
    skin::ReadResult read = skin::ReadSkinBlock(SkinBlockOf(path, args), SkinPassword(args));
    if (read.error)
        throw FormatError("the skin's component stream is damaged: " + *read.error);
    if (const auto assets = AssetDir(args))
        ExtractAssets(read.root, *assets);
    const std::string text = skin::ObjectToText(read.root);
    if (args.Option("output"))
        launcher::ReplaceFile(args.RequireOption("output"), {text});
    else
        std::cout << text;
    return 0;
}

const bool registered =
    RegisterCommand({"skin compile",
                     "FORM.txt [--assets DIR] -o SKIN.bin  (@file:NAME and @picture:NAME take "
                     "pictures from DIR)",
                     Compile}) &&
    RegisterCommand({"skin decompile",
                     "FILE [-o FORM.txt] [--assets DIR]  (FILE: a skin or a packed launcher)",
                     Decompile});

}  // namespace

}  // namespace launcherctl
