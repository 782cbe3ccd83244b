// Draws the program's pictures (Artwork.h) into PNG files at one and two pixels a point, for the build to compile in
// as resources, and the program's own icon at the pixel sizes of an icon theme, for the install.
//
// Usage: inkora_artwork <folder> <name>...   (writes <name>.png and <name>@2x.png for each name)
//        inkora_artwork --theme <folder> <name> <pixels>...   (writes <folder>/<N>x<N>/apps/<name>.png)

#include "resources/artwork/Artwork.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace artwork;

namespace {

QImage draw(const Artwork &art, QSize pixels)
{
    QImage image(pixels, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels.width() / 100.0, pixels.height() / 100.0);
    art.draw(p);
    return image;
}

bool save(const QImage &image, const std::string &file)
{
    if (!QDir().mkpath(QFileInfo(QString::fromStdString(file)).absolutePath()) ||
        !image.save(QString::fromStdString(file), "PNG")) {
        std::fprintf(stderr, "inkora_artwork: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

bool write(const std::string &folder, const std::string &name, const Artwork &art, int scale)
{
    const QSize pixels((art.size * scale).toSize());
    return save(draw(art, pixels), folder + "/" + name + (scale == 2 ? "@2x" : "") + ".png");
}

// An icon theme's layout: <folder>/<side>x<side>/apps/<name>.png for each side in pixels.
bool writeThemeSizes(const std::string &folder, const std::string &name, const Artwork &art,
                     const std::vector<int> &sides)
{
    for (const int side : sides) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        if (!save(draw(art, QSize(side, side)), folder + "/" + size + "/apps/" + name + ".png"))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: inkora_artwork <folder> <name>...\n"
                             "       inkora_artwork --theme <folder> <name> <pixels>...\n");
        return 2;
    }
    Artworks all;
    addToolArtworks(all);
    addShellArtworks(all);
    if (std::string(argv[1]) == "--theme") {
        const auto found = argc > 3 ? all.find(argv[3]) : all.end();
        if (found == all.end()) {
            std::fprintf(stderr, "inkora_artwork: --theme needs a folder and a known artwork\n");
            return 1;
        }
        std::vector<int> sides;
        for (int i = 4; i < argc; ++i)
            sides.push_back(std::atoi(argv[i]));
        return writeThemeSizes(argv[2], found->first, found->second, sides) ? 0 : 1;
    }
    const std::string folder = argv[1];
    QDir().mkpath(QString::fromStdString(folder));
    for (int i = 2; i < argc; ++i) {
        const auto found = all.find(argv[i]);
        if (found == all.end()) {
            std::fprintf(stderr, "inkora_artwork: no artwork named %s\n", argv[i]);
            return 1;
        }
        if (!write(folder, found->first, found->second, 1) || !write(folder, found->first, found->second, 2))
            return 1;
    }
    return 0;
}
