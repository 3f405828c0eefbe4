// skin compile, skin decompile and skin check: the operator's skin between its text form (with
// picture files) and the enciphered block a launcher carries, and its check against what the
// launcher reads.
#include <filesystem>
#include <iostream>

#include "check_report.hpp"
#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/skin/skin_block.hpp"
#include "skin_assets.hpp"
#include "skin_source.hpp"

namespace launcherctl {

namespace {

namespace fs = std::filesystem;
namespace skin = launcher::skin;
using launcher::FormatError;

std::string SkinPassword(const Args& args) {
    // Compiling and reading a compiled skin both take this profile password.
    return args.Profile().Require("blowfish", "skin_password");
}

// Without --assets there is no asset folder; --assets given without a value throws through
// RequireOption.
std::optional<fs::path> AssetDir(const Args& args) {
    if (!args.Option("assets"))
        return std::nullopt;
    return fs::path(args.RequireOption("assets"));
}

// A text form starts with its root object; compiled skins and launchers are binary.
bool IsTextForm(const std::string& data) {
    // A UTF-8 byte order mark is skipped, then blanks; a file holding only blanks is not a text
    // form.
    std::size_t start = data.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    start = data.find_first_not_of(" \t\r\n", start);
    if (start == std::string::npos)
        return false;
    // The first run of letters is lowered and compared: "Object Form1: TForm" gives "object" and
    // passes, while binary data whose first byte is not a letter gives an empty word and fails.
    std::string word;
    for (std::size_t i = start;
         i < data.size() && std::isalpha(static_cast<unsigned char>(data[i])); ++i)
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(data[i])));
    return word == "object" || word == "inherited" || word == "inline";
}

// The skin of a text form, a compiled skin or a packed launcher.
SkinSource ReadAnySkin(const std::string& path, const Args& args) {
    // The file is read here to test its form; a text form is parsed from this data, and any other
    // file goes to SkinBlockOf by its path.
    const std::string data = ReadFile(path);
    if (IsTextForm(data))
        return ReadSkinText(path, data, args.Profile());
    const launcher::Bytes block = SkinBlockOf(path, args);
    if (block.empty())
        throw FormatError(path + ": the launcher carries no skin");
    return {ReadCompiledSkin(path, block, args), std::nullopt, {}};
}

int Compile(const Args& args) {
    const std::string form_path = args.Positional(0, "FORM.txt");
    const std::string out_path = args.RequireOption("output");
    SkinSource source = ReadSkinText(form_path, ReadFile(form_path), args.Profile());
    const auto assets = AssetDir(args);
    CheckReport report;
    // Findings are gathered before anything is built; pictures are looked up in the asset folder
    // when one is given.
    ReportSkinFindings(source, form_path, assets ? &*assets : nullptr, report);
    // Errors always stop compiling; with --strict any finding does, and the message says which
    // case applied.
    if (report.Finish(args.Flag("strict")) != 0)
        throw FormatError(report.HasErrors() ? form_path + ": no skin compiled: it has errors"
                                             : "--strict compiles no skin with findings");
    // Pictures are embedded only after the check has passed, into the same root the check saw.
    EmbedAssets(source.root, assets ? &*assets : nullptr);
    // The block is enciphered with the profile's skin password; the size printed afterwards is the
    // block's byte count.
    const launcher::Bytes block = skin::BuildSkinBlock(source.root, SkinPassword(args));
    launcher::ReplaceFile(
        out_path, {std::string_view(reinterpret_cast<const char*>(block.data()), block.size())});
    std::cout << "compiled " << out_path << " (" << block.size() << " bytes)\n";
    return 0;
}

int Decompile(const Args& args) {
    const std::string path = args.Positional(0, "FILE");
    const launcher::Bytes block = SkinBlockOf(path, args);
    if (block.empty())
        throw FormatError(path + ": the launcher carries no skin");
    skin::Object root = ReadCompiledSkin(path, block, args);
    // Pictures are extracted from the root before it becomes text, so the text is made from the
    // root as ExtractAssets leaves it.
    if (const auto assets = AssetDir(args))
        ExtractAssets(root, *assets);
    // People edit the text: Chinese shows as itself.
    const std::string text = skin::ObjectToText(root, skin::WideText::Utf8);
    // Without -o the text goes to standard output.
    if (args.Option("output"))
        launcher::ReplaceFile(args.RequireOption("output"), {text});
    else
        std::cout << text;
    return 0;
}

int Check(const Args& args) {
    const std::string path = args.Positional(0, "FILE");
    const SkinSource source = ReadAnySkin(path, args);
    const auto assets = AssetDir(args);
    CheckReport report;
    // The count is printed even when it is zero; the exit status comes from Finish, where --strict
    // makes any finding fail.
    const std::size_t count = ReportSkinFindings(source, path, assets ? &*assets : nullptr, report);
    std::cout << path << ": " << count << (count == 1 ? " finding" : " findings") << '\n';
    return report.Finish(args.Flag("strict"));
}

// Shared by compile and check, where --strict means the same.
const OptionHelp kStrictFindings{"--strict", "any finding is an error (exit 1)"};

// One statement each: chained with &&, GCC warns about the temporaries of the commands
// it would skip.
const bool registered = [] {
    RegisterCommand({"skin compile",
                     "FORM.txt [--assets DIR] -o SKIN.bin [--strict]",
                     "Checks a skin's text form, then compiles it to the skin block 'pack --skin' "
                     "takes.",
                     {{"FORM.txt", "the skin's text form (UTF-8, or the profile's code page)"},
                      {"--assets DIR", "where @file:NAME and @picture:NAME take pictures from"},
                      {"-o SKIN.bin", "the compiled skin to write"},
                      kStrictFindings},
                     Compile});
    RegisterCommand({"skin decompile",
                     "FILE [-o FORM.txt] [--assets DIR]",
                     "Writes a compiled skin as its text form.",
                     {{"FILE", "a compiled skin or a packed launcher"},
                      {"-o FORM.txt", "the text form to write (default: standard output)"},
                      {"--assets DIR", "write pictures to DIR as files the text form names"}},
                     Decompile});
    RegisterCommand({"skin check",
                     "FILE [--assets DIR] [--strict]",
                     "Reports what in a skin the launcher would not show as meant: unknown "
                     "classes, properties and values, missing pictures, controls outside the "
                     "window or sharing a name, and missing controls players need.",
                     {{"FILE", "a skin's text form, a compiled skin or a packed launcher"},
                      {"--assets DIR", "the pictures a text form names with @file: or @picture:"},
                      kStrictFindings},
                     Check});
    // The value is never read; returning it makes the lambda run at static initialisation.
    return true;
}();

}  // namespace

}  // namespace launcherctl
