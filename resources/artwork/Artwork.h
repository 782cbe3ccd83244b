#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QSizeF>

#include <functional>
#include <map>
#include <string>

// The program's pictures, drawn at build time by inkora_artwork (ArtworkMaker.cpp): the one place where icons are
// drawn. Icons are templates, black where they are opaque and tinted where they are shown; a few are drawn in
// colour.
namespace artwork {

using Drawing = std::function<void(QPainter &)>;

constexpr double kPi = 3.14159265358979323846;

struct Artwork
{
    QSizeF size;  // points
    Drawing draw; // in a 100 x 100 design space stretched over the size, y down
};

using Artworks = std::map<std::string, Artwork>;

QPen pen(double width);
void stroke(QPainter &p, const QPainterPath &path, double width);
void fill(QPainter &p, const QPainterPath &path);
QPainterPath arrowHead(QPointF tip, double angle, double length, double spread);
QPainterPath ring(QPointF centre, double outer, double inner);
/// A black stroke with a white edge around it.
void outlined(QPainter &p, const QPainterPath &path, double width);
/// A black shape with a white edge around it.
void outlinedFill(QPainter &p, const QPainterPath &path);
/// A picture of `size` points whose drawing works in those points rather than in the design space.
Artwork inPoints(QSizeF size, Drawing drawing);

/// The tools' icons, cursors, the tool bar's and the snapshot panel's buttons, the tour's and the options side
/// panel's pictures.
void addToolArtworks(Artworks &all);
/// The status item's icons, the whiteboard's buttons, the shortcut fields' buttons, the helper's indicator shape and
/// the program's own icon.
void addShellArtworks(Artworks &all);

} // namespace artwork
