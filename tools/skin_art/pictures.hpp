#pragma once
// The demo skin's pictures.

#include <QImage>
#include <QString>
#include <vector>

namespace skin_art {

struct NamedPicture {
    QString file_name;  // "start_hot.png"
    QImage image;
};

QImage DrawBackground();
// Every button state drawn over the part of `background` it covers, the resolution box's arrow
// and the title seal.
std::vector<NamedPicture> DrawButtons(const QImage& background);

// Composes a skin's text form with its pictures: what the player sees, roughly.
// Returns false (with a message on standard error) when the form cannot be read.
bool ComposePreview(const QString& form_path, const QString& assets_dir, const QString& out_path);

}  // namespace skin_art
