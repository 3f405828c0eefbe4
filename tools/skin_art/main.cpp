// skin_art OUTDIR: draws every picture of the demo skin into OUTDIR as PNG.
// skin_art --preview FORM.txt ASSETS OUT.png: composes a skin's text form with its pictures.

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "pictures.hpp"

namespace {

bool Save(const QDir& dir, const QString& name, const QImage& image) {
    const QString path = dir.filePath(name);
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "skin_art: cannot write %s\n", qPrintable(path));
    return false;
}

int DrawAll(const QString& out_dir) {
    QDir dir(out_dir);
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "skin_art: cannot create %s\n", qPrintable(out_dir));
        return 1;
    }
    const QImage background = skin_art::DrawBackground();
    if (!Save(dir, "background.png", background))
        return 1;
    for (const auto& picture : skin_art::DrawButtons(background))
        if (!Save(dir, picture.file_name, picture.image))
            return 1;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 2 && !args[1].startsWith("-"))
        return DrawAll(args[1]);
    if (args.size() == 5 && args[1] == "--preview")
        return skin_art::ComposePreview(args[2], args[3], args[4]) ? 0 : 1;
    std::fprintf(stderr,
                 "usage: skin_art OUTDIR\n"
                 "       skin_art --preview FORM.txt ASSETS_DIR OUT.png\n");
    return 2;
}
