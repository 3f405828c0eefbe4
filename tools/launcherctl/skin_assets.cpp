/*
 * Moves picture bytes between a skin's object tree and files in an asset folder. Embedding walks
 * every property recursively and replaces each "@file:NAME" or "@picture:NAME" string with the
 * binary read from the folder; for "@picture:" the bytes are first wrapped by MakePictureData.
 * Extraction walks the tree the other way: it writes each recognised image binary to a uniquely
 * named file and puts the matching reference string in its place. AssetProblem runs the same path
 * and format checks without changing the tree. Every name in either direction goes through
 * AssetPath, which throws for any name that leaves the folder.
 */
#include "skin_assets.hpp"

#include <set>

#include "command.hpp"
#include "core/common/replace_file.hpp"
#include "core/skin/skin_block.hpp"
#include "core/text/encoding.hpp"

namespace launcherctl {

namespace {

namespace fs = std::filesystem;
namespace skin = launcher::skin;
using launcher::FormatError;

constexpr std::string_view kFile = "@file:";
constexpr std::string_view kPicture = "@picture:";

// A wide string is converted to UTF-8, so a reference may be stored in either kind. Any non-string
// value gives an empty string, which matches neither prefix.
std::string StringContent(const skin::Value& value) {
    if (value.kind == skin::ValueKind::vaWString)
        return launcher::text::Utf16ToUtf8(value.wide);
    return value.IsString() ? value.text : std::string();
}

// The names come from the form's author: keep them inside the folder.
fs::path AssetPath(const fs::path& dir, const std::string& name) {
    const fs::path relative(name);
    // These lexical checks refuse an empty name, an absolute name, a name with a root name, and
    // any name containing a ".." part.
    bool escapes = name.empty() || relative.is_absolute() || relative.has_root_name();
    for (const fs::path& part : relative)
        escapes = escapes || part == "..";
    const fs::path base = fs::canonical(dir);
    // weakly_canonical resolves links on the existing part of the path. A link inside the folder
    // that points elsewhere therefore yields a path outside base, and the prefix comparison below
    // catches it. fs::canonical requires dir to exist.
    const fs::path full = fs::weakly_canonical(base / relative);
    const auto [end, unused] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (escapes || end != base.end())
        throw FormatError("asset name '" + name + "' leaves the asset folder");
    return full;
}

void EmbedValue(skin::Value& value, const std::string& where, const fs::path* dir) {
    const std::string content = StringContent(value);
    const bool file = content.starts_with(kFile), picture = content.starts_with(kPicture);
    if (!file && !picture)
        return;
    try {
        // The missing-folder check sits inside the try so that its message, like the others, gets
        // the property prefix, for example "Form1.Picture: an asset reference needs --assets DIR".
        if (!dir)
            throw FormatError("an asset reference needs --assets DIR");
        const std::string name = content.substr((file ? kFile : kPicture).size());
        const launcher::Bytes bytes = launcher::ToBytes(ReadFile(AssetPath(*dir, name).string()));
        // "@file:" embeds the file's bytes verbatim; "@picture:" wraps them as picture data.
        value = skin::Value::Binary(file ? bytes : skin::MakePictureData(bytes));
    } catch (const FormatError& error) {
        throw FormatError(where + ": " + error.what());
    }
}

void EmbedObject(skin::Object& object, const fs::path* dir) {
    for (skin::Property& property : object.properties)
        EmbedValue(property.value, object.name + "." + property.name, dir);
    for (skin::Object& child : object.children)
        EmbedObject(child, dir);
}

const char* Extension(skin::ImageFormat format) {
    switch (format) {
        case skin::ImageFormat::Bmp:
            return ".bmp";
        case skin::ImageFormat::Png:
            return ".png";
        case skin::ImageFormat::Jpeg:
            return ".jpg";
        default:
            // BMP, PNG and JPEG have their own extensions; every other format value maps to
            // ".gif".
            return ".gif";
    }
}

// Object and property names come from the skin: only plain characters reach the file system.
std::string SafeName(const std::string& name) {
    std::string safe;
    for (const char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'
                    ? c
                    : '_';
    // An empty name or one starting with a dot gets a "_" prefix, so no hidden file or "."/".."
    // name is written; for example ".." becomes "_..", and "a/b" becomes "a_b" in the loop above.
    return safe.empty() || safe[0] == '.' ? "_" + safe : safe;
}

class Extractor {
  public:
    explicit Extractor(const fs::path& dir) : dir_(dir) {}

    void Object(skin::Object& object) {
        // An unnamed object is labelled by its class name, so that its files still have a stem.
        const std::string owner = object.name.empty() ? object.class_name : object.name;
        for (skin::Property& property : object.properties)
            Value(property.value, owner + "." + property.name);
        for (skin::Object& child : object.children)
            Object(child);
    }

  private:
    void Value(skin::Value& value, const std::string& stem) {
        if (value.kind != skin::ValueKind::vaBinary)
            return;
        const skin::ImageFormat format = skin::DetectImageFormat(value.binary);
        if (format != skin::ImageFormat::Unknown)
            return Write(value, kFile, SafeName(stem) + Extension(format), value.binary);
        const auto picture = skin::ParsePictureData(value.binary);
        // Only what the compiler makes back byte for byte becomes a file.
        if (picture && skin::MakePictureData(picture->image) == value.binary) {
            const launcher::Bytes image(picture->image.begin(), picture->image.end());
            Write(value, kPicture, SafeName(stem) + Extension(skin::DetectImageFormat(image)),
                  image);
        }
    }

    void Write(skin::Value& value, std::string_view form, std::string name,
               const launcher::Bytes& bytes) {
        const std::string wanted = name;
        // A repeated name gets a number prefix: the second "Form.Picture.png" becomes
        // "2-Form.Picture.png" and the third "3-Form.Picture.png". used_ lives in one Extractor,
        // so names are unique within a single run only.
        for (int n = 2; !used_.insert(name).second; ++n)
            name = std::to_string(n) + "-" + wanted;
        launcher::ReplaceFile(
            AssetPath(dir_, name),
            {std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())});
        // The value becomes a reference only after ReplaceFile has returned. If the write throws,
        // the property keeps its binary.
        value = skin::Value::Utf8Text(std::string(form) + name);
    }

    fs::path dir_;
    std::set<std::string> used_;
};

}  // namespace

std::optional<std::string> AssetProblem(const std::string& reference, const fs::path* dir) {
    const bool file = reference.starts_with(kFile);
    if (!dir)
        return std::string("an asset reference needs --assets DIR");
    try {
        // A reference without "@file:" has the length of "@picture:" stripped off.
        const fs::path path = AssetPath(*dir, reference.substr((file ? kFile : kPicture).size()));
        std::error_code error;
        // The error_code overload turns a missing path into a message instead of an exception.
        if (!fs::is_regular_file(path, error))
            return "no file " + path.string();
        const launcher::Bytes bytes = launcher::ToBytes(ReadFile(path.string()));
        // Both forms require the file itself to be a recognised image, since "@picture:" wraps an
        // image file.
        if (skin::DetectImageFormat(bytes) == skin::ImageFormat::Unknown)
            return path.string() + " is no BMP, PNG, JPEG or GIF picture";
    } catch (const std::exception& error) {
        // Any std::exception raised while resolving or reading the file becomes the problem text
        // instead of escaping the check.
        return std::string(error.what());
    }
    return std::nullopt;
}

void EmbedAssets(skin::Object& root, const fs::path* dir) {
    EmbedObject(root, dir);
}

void ExtractAssets(skin::Object& root, const fs::path& dir) {
    // The folder is created first because AssetPath canonicalizes it, and that requires it to
    // exist.
    fs::create_directories(dir);
    Extractor(dir).Object(root);
}

}  // namespace launcherctl
