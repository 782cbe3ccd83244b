/*
 * Fills the shared name-to-artwork map with the tool bar's, cursors', panels', colour popover's,
 * layouts', tour's and options' pictures, each a size in points and a drawing in the 100-unit
 * design space that the maker stretches over that size. Most drawings are lambdas built from the
 * shared stroke, fill, ring, arrowHead and outlined helpers, and families of pictures come from
 * small factories that capture one parameter, such as a stroke width or a mirroring flag. Several
 * entries copy another entry's drawing at a new size, so the Medium tool icons must be in the map
 * before the Small copies (read with operator[], which would insert an empty entry for a missing
 * name) and the Medium100 copies read them; assigning an existing name replaces it.
 */
#include "resources/artwork/Artwork.h"

#include <QRadialGradient>

#include <cmath>

namespace artwork {

namespace {

// Scissors crossing at `pivot`, the blades pointing up, opened by `spread` radians either side.
void scissorsCursor(QPainter &p, QPointF pivot, double spread)
{
    // The two halves are drawn in turn, so the second half's white edges are painted over the
    // first half's black, which separates the parts where they cross near the pivot.
    for (const double side : {-1.0, 1.0}) {
        // With spread 0.42 the blades point 0.42 rad, about 24 degrees, left and right of straight
        // up; with 0.12 they nearly close.
        const double angle = -kPi / 2 + side * spread; // y down: up is -pi/2
        const QPointF dir(std::cos(angle), std::sin(angle));
        // The direction turned a quarter turn, used to give the blade its width.
        const QPointF normal(-dir.y(), dir.x());
        QPainterPath blade;
        // A long thin triangle whose base, 10 units wide, sits 6 units behind the pivot and whose
        // point lies 44 ahead; for the left blade at spread 0.42 around (50, 50) the point lands
        // near (32.1, 9.8).
        blade.moveTo(pivot - dir * 6 + normal * 5);
        blade.lineTo(pivot + dir * 44);
        blade.lineTo(pivot - dir * 6 - normal * 5);
        blade.closeSubpath();
        outlinedFill(p, blade);
        // The handle of this blade runs on from the pivot to a finger ring on the other side.
        const QPointF ringCentre = pivot - dir * 30;
        QPainterPath shank;
        shank.moveTo(pivot);
        shank.lineTo(ringCentre);
        // Width 6 plus outlined's extra 8 gives a white edge 14 units wide, about 3.4 points on
        // the 24-point cursor.
        outlined(p, shank, 6);
        QPainterPath ring;
        // The finger ring is centred 4 units beyond the shank's end, 34 from the pivot, with
        // radius 10, so each handle sits below the pivot on the side opposite its blade's point.
        ring.addEllipse(ringCentre - dir * 4, 10, 10);
        outlined(p, ring, 6);
    }
}

// Point sizes: a design unit is 0.24 point on a cursor, 0.4 on a medium icon and 0.16 on a small
// one.
const QSizeF kCursor(24, 24);
const QSizeF kMedium(40, 40);
const QSizeF kSmall(16, 16);

// The options sidebar's row images and the volume popover's speakers, 18 x 18 and 17 x 17 points.
void addOptionsArtworks(Artworks &all)
{
    // Every row image shares 18 x 18 points, so a design unit is 0.18 point.
    const QSizeF row(18, 18);
    const QPointF mid(50, 50);
    all["MRKOConnectionsThin"] = {row, [mid](QPainter &p) {
                                      // An inner radius of 0 makes ring a solid dot of radius 8 in
                                      // the middle.
                                      fill(p, ring(mid, 8, 0));
                                      for (const double r : {26.0, 42.0}) {
                                          QPainterPath left;
                                          // Qt measures arc angles counterclockwise from three
                                          // o'clock as seen on screen, so 135 to 225 degrees is
                                          // the left quarter and -45 to 45 the right one; radii 26
                                          // and 42 give two nested waves on each side.
                                          left.arcMoveTo(QRectF(50 - r, 50 - r, 2 * r, 2 * r), 135);
                                          left.arcTo(QRectF(50 - r, 50 - r, 2 * r, 2 * r), 135, 90);
                                          stroke(p, left, 6);
                                          QPainterPath right;
                                          right.arcMoveTo(QRectF(50 - r, 50 - r, 2 * r, 2 * r), -45);
                                          right.arcTo(QRectF(50 - r, 50 - r, 2 * r, 2 * r), -45, 90);
                                          stroke(p, right, 6);
                                      }
                                  }};
    all["MRKOKeyboardSmall"] = {row, [](QPainter &p) {
                                    QPainterPath body;
                                    body.addRoundedRect(QRectF(8, 24, 84, 52), 8, 8);
                                    stroke(p, body, 6);
                                    // Two rows of five keys 8 wide on a 14-unit step: x runs from
                                    // 18 to 82, rows start at y 34 and 47, inside the body's span
                                    // of 8 to 92.
                                    for (int r = 0; r < 2; ++r) {
                                        for (int c = 0; c < 5; ++c) {
                                            QPainterPath key;
                                            key.addRect(QRectF(18 + c * 14, 34 + r * 13, 8, 7));
                                            fill(p, key);
                                        }
                                    }
                                    QPainterPath space;
                                    space.addRect(QRectF(30, 60, 40, 7));
                                    fill(p, space);
                                }};
    all["MRKOGearStroke"] = {row, [mid](QPainter &p) {
                                 QPainterPath gear;
                                 // Sixteen points every 22.5 degrees alternate between radius 42
                                 // and 32, giving an outline with eight teeth.
                                 for (int i = 0; i < 16; ++i) {
                                     const double angle = i * kPi / 8;
                                     const double r = i % 2 == 0 ? 42 : 32;
                                     const QPointF point = mid + QPointF(std::cos(angle), std::sin(angle)) * r;
                                     i == 0 ? gear.moveTo(point) : gear.lineTo(point);
                                 }
                                 gear.closeSubpath();
                                 stroke(p, gear, 6);
                                 // Equal radii give two identical circles, and stroking them draws
                                 // the hub as one circle of radius 12.
                                 stroke(p, ring(mid, 12, 12), 6);
                             }};
    all["MRKOMessage"] = {row, [](QPainter &p) {
                              QPainterPath bubble;
                              // The tail is an open polyline that starts and ends on the bubble's
                              // bottom edge at y 70 (16 + 54), so the stroke joins it to the
                              // bubble without a line across.
                              bubble.addRoundedRect(QRectF(10, 16, 80, 54), 14, 14);
                              bubble.moveTo(28, 70);
                              bubble.lineTo(22, 88);
                              bubble.lineTo(46, 70);
                              stroke(p, bubble, 6);
                          }};
    all["MRKOInfo"] = {row, [mid](QPainter &p) {
                           // A stroked ring with equal radii is one circle of radius 40; the dot
                           // above the stem is a filled disc of radius 6.
                           stroke(p, ring(mid, 40, 40), 6);
                           fill(p, ring(QPointF(50, 30), 6, 0));
                           QPainterPath stem(QPointF(50, 44));
                           stem.lineTo(QPointF(50, 74));
                           stroke(p, stem, 9);
                       }};
    all["MRKOBulbSmall"] = {row, [](QPainter &p) {
                                QPainterPath bulb;
                                bulb.moveTo(38, 66);
                                // Two cubics rise from (38, 66) to the top at (50, 12) and come
                                // back down to (62, 66); closing the path draws the bulb's neck as
                                // a straight line.
                                bulb.cubicTo(20, 54, 22, 12, 50, 12);
                                bulb.cubicTo(78, 12, 80, 54, 62, 66);
                                bulb.closeSubpath();
                                stroke(p, bulb, 6);
                                QPainterPath base(QPointF(40, 78));
                                base.lineTo(QPointF(60, 78));
                                base.moveTo(QPointF(43, 88));
                                base.lineTo(QPointF(57, 88));
                                stroke(p, base, 6);
                            }};
    all["MRKOPowerOff"] = {row, [mid](QPainter &p) {
                               QPainterPath arc;
                               // The circle has centre (50, 54) and radius 36; starting at 60
                               // degrees and sweeping -300 runs clockwise round to 120 degrees,
                               // leaving a 60-degree gap at the top for the stem, which ends at y
                               // 48 inside the circle.
                               arc.arcMoveTo(QRectF(14, 18, 72, 72), 60);
                               arc.arcTo(QRectF(14, 18, 72, 72), 60, -300);
                               stroke(p, arc, 7);
                               QPainterPath stem(QPointF(50, 10));
                               stem.lineTo(QPointF(50, 48));
                               stroke(p, stem, 7);
                               Q_UNUSED(mid)
                           }};
    const QSizeF speaker(17, 17);
    // A capture-free lambda, so the same body serves as SpeakerDown's whole drawing and as the
    // first step of SpeakerUp's.
    const auto speakerBody = [](QPainter &p) {
        QPainterPath body;
        // An 18-wide box between y 38 and 62 joined to a cone that widens to the full span from 18
        // to 82 at x 52.
        body.moveTo(12, 38);
        body.lineTo(30, 38);
        body.lineTo(52, 18);
        body.lineTo(52, 82);
        body.lineTo(30, 62);
        body.lineTo(12, 62);
        body.closeSubpath();
        fill(p, body);
    };
    all["MRKOSpeakerDown"] = {speaker, speakerBody};
    all["MRKOSpeakerUp"] = {speaker, [speakerBody](QPainter &p) {
                                speakerBody(p);
                                for (const double r : {16.0, 30.0}) {
                                    QPainterPath wave;
                                    // The waves are centred on the cone's right edge at (52, 50),
                                    // with radii 16 and 30, each spanning -50 to 50 degrees on the
                                    // right.
                                    wave.arcMoveTo(QRectF(52 - r, 50 - r, 2 * r, 2 * r), -50);
                                    wave.arcTo(QRectF(52 - r, 50 - r, 2 * r, 2 * r), -50, 100);
                                    stroke(p, wave, 6);
                                }
                            }};
}

} // namespace

void addToolArtworks(Artworks &all)
{
    // The centre of the design space, captured by the drawings that are laid out around it.
    const QPointF mid(50, 50);

    // Tools.
    all["BrushMedium"] = {kMedium, [](QPainter &p) {
                              // Two cubics meet at (56, 50) to make an S from lower left to upper
                              // right; width 9 is 3.6 points at 40 points.
                              QPainterPath s(QPointF(24, 72));
                              s.cubicTo(QPointF(30, 40), QPointF(48, 78), QPointF(56, 50));
                              s.cubicTo(QPointF(62, 30), QPointF(72, 30), QPointF(78, 26));
                              stroke(p, s, 9);
                          }};
    all["ArrowMedium"] = {kMedium, [](QPainter &p) {
                              QPainterPath shaft(QPointF(24, 76));
                              shaft.lineTo(QPointF(66, 34));
                              stroke(p, shaft, 7);
                              // The head points up and right (-pi/4 with y down); its depth is 28
                              // cos 0.45, about 25.2, so its base centre is near (60.2, 39.8) and
                              // the shaft's end at (66, 34) lies inside the filled head, hiding
                              // the stroke's round cap.
                              fill(p, arrowHead(QPointF(78, 22), -kPi / 4, 28, 0.45));
                          }};
    all["RectangleMedium"] = {kMedium, [](QPainter &p) {
                                  QPainterPath r;
                                  r.addRoundedRect(QRectF(20, 28, 60, 44), 5, 5);
                                  stroke(p, r, 7);
                              }};
    all["TextMedium"] = {kMedium, [](QPainter &p) {
                             QPainterPath t;
                             t.addRect(QRectF(26, 22, 48, 10));
                             t.addRect(QRectF(45, 22, 10, 56));
                             fill(p, t);
                         }};
    all["QuickArrowMedium"] = {kMedium, [](QPainter &p) {
                                   QPainterPath shaft(QPointF(22, 74));
                                   // A quadratic bend from lower left to (64, 34); the head's tip
                                   // at (80, 36) and angle 0.06 rad point it almost straight
                                   // right, slightly down with y down.
                                   shaft.quadTo(QPointF(30, 30), QPointF(64, 34));
                                   stroke(p, shaft, 7);
                                   fill(p, arrowHead(QPointF(80, 36), 0.06, 26, 0.5));
                               }};
    all["LineMedium"] = {kMedium, [](QPainter &p) {
                             QPainterPath line(QPointF(22, 78));
                             line.lineTo(QPointF(78, 22));
                             stroke(p, line, 7);
                         }};
    all["EllipseMedium"] = {kMedium, [](QPainter &p) {
                                QPainterPath e;
                                e.addEllipse(QRectF(18, 28, 64, 44));
                                stroke(p, e, 7);
                            }};

    // The same tools at menu size, for the menus that list tool actions.
    for (const char *tool : {"Brush", "Arrow", "Rectangle", "Text", "QuickArrow", "Line", "Ellipse"})
        all[std::string(tool) + "Small"] = {kSmall, all[std::string(tool) + "Medium"].draw};

    // Marks drawn over tool buttons.
    // White, not a template: it is laid over a tinted icon with the exclusion blend, which inverts under white.
    all["StripesMedium"] = {kMedium, [](QPainter &p) {
                                QPainterPath stripes;
                                // Stripes 7 units wide on a 14-unit step from x -100 to 96 make
                                // fifteen parallelograms, each rising 100 to the right; starting
                                // left of the square lets the first one reach the top-left corner
                                // at x 0 to 7.
                                for (int x = -100; x < 100; x += 14)
                                    stripes.addPolygon(QPolygonF({QPointF(x, 100), QPointF(x + 7, 100),
                                                                  QPointF(x + 107, 0), QPointF(x + 100, 0)}));
                                // Painted directly in white, because fill() would paint black.
                                p.setPen(Qt::NoPen);
                                p.setBrush(Qt::white);
                                p.drawPath(stripes);
                            }};
    all["MRKOPopUpTriangle"] = {kMedium, [](QPainter &p) {
                                    QPainterPath t;
                                    // A right triangle with 18-unit legs tucked into the
                                    // bottom-right corner, 7.2 points at 40 points.
                                    t.addPolygon(QPolygonF({QPointF(78, 94), QPointF(96, 94), QPointF(96, 76)}));
                                    t.closeSubpath();
                                    fill(p, t);
                                }};

    // Thickness: three bars, one an image, stacked into the icon.
    auto bar = [](double top, double height) {
        // The factory returns a drawing for one bar, and a corner radius of half the height rounds
        // its ends fully.
        return [top, height](QPainter &p) {
            QPainterPath b;
            b.addRoundedRect(QRectF(22, top, 56, height), height / 2, height / 2);
            fill(p, b);
        };
    };
    // Bars 56 wide at y 26 to 30, 40 to 48 and 58 to 72, each an artwork on its own and all three
    // together in ThicknessMedium.
    all["ThicknessMedium1"] = {kMedium, bar(26, 4)};
    all["ThicknessMedium2"] = {kMedium, bar(40, 8)};
    all["ThicknessMedium3"] = {kMedium, bar(58, 14)};
    all["ThicknessMedium"] = {kMedium, [bar](QPainter &p) {
                                  bar(26, 4)(p);
                                  bar(40, 8)(p);
                                  bar(58, 14)(p);
                              }};

    // Colours: the rainbow button's shape, the colour wheel, its ring and its inner disc.
    all["ColorShuffle"] = {kMedium, [mid](QPainter &p) { fill(p, ring(mid, 34, 14)); }};
    // An outer band from radius 31 to 38 and a disc of radius 24, leaving a clear gap between 24
    // and 31.
    all["MRKOWheel"] = {kMedium, [mid](QPainter &p) {
                            fill(p, ring(mid, 38, 31));
                            QPainterPath disc;
                            disc.addEllipse(mid, 24, 24);
                            fill(p, disc);
                        }};
    // WheelRing is a band from radius 36 to 46, wider and further out than the wheel's; WheelMask
    // is a plain disc of radius 30.
    all["MRKOWheelRing"] = {kMedium, [mid](QPainter &p) { fill(p, ring(mid, 46, 36)); }};
    all["MRKOWheelMask"] = {kMedium, [mid](QPainter &p) {
                                QPainterPath disc;
                                disc.addEllipse(mid, 30, 30);
                                fill(p, disc);
                            }};

    // Freeze and fade, repeat.
    all["DissolveMedium"] = {kMedium, [mid](QPainter &p) {
                                 // Twelve dots every 30 degrees on a circle of radius 30; i % 3
                                 // cycles the dot radius through 3, 5 and 7. addShellArtworks
                                 // copies this drawing with all.at, so the tool artworks must be
                                 // added first, as main does.
                                 for (int i = 0; i < 12; ++i) {
                                     const double a = i * kPi / 6;
                                     const double r = 3 + 4 * (i % 3) / 2.0;
                                     QPainterPath dot;
                                     dot.addEllipse(mid + QPointF(std::cos(a), std::sin(a)) * 30, r, r);
                                     fill(p, dot);
                                 }
                             }};
    all["DissolveOffMedium"] = {kMedium, [mid](QPainter &p) {
                                    QPainterPath flake;
                                    // Three diameters 64 long at 0, 60 and 120 degrees through the
                                    // centre make a six-armed flake.
                                    for (int i = 0; i < 3; ++i) {
                                        const double a = i * kPi / 3;
                                        const QPointF d(std::cos(a) * 32, std::sin(a) * 32);
                                        flake.moveTo(mid - d);
                                        flake.lineTo(mid + d);
                                    }
                                    stroke(p, flake, 7);
                                }};
    all["MRKORepeat"] = {kMedium, [mid](QPainter &p) {
                             QPainterPath arc;
                             // The circle of radius 28 round the centre runs from 60 degrees
                             // counterclockwise to 330, starting at (64, 25.8) and leaving the
                             // right side open.
                             arc.arcMoveTo(QRectF(22, 22, 56, 56), 60);
                             arc.arcTo(QRectF(22, 22, 56, 56), 60, 270);
                             stroke(p, arc, 8);
                             // The circle's point at 30 degrees, (74.2, 36), lies in the open
                             // stretch; the head's tip is placed 2 left of it and 12 up at (72.2,
                             // 24), and angle pi/2 + 0.5 points it down and left.
                             const QPointF end = mid + QPointF(std::cos(kPi / 6) * 28, -std::sin(kPi / 6) * 28);
                             fill(p, arrowHead(end + QPointF(-2, -12), kPi / 2 + 0.5, 22, 0.55));
                         }};

    // The panel's small buttons.
    const QSizeF small(20, 20);
    auto curvedArrow = [](bool backwards) {
        return [backwards](QPainter &p) {
            // Mirroring maps x to 100 - x, so the head's tip at (16, 40) lands at (84, 40) and the
            // redo arrow points right.
            if (backwards) { // redo mirrors undo
                p.translate(100, 0);
                p.scale(-1, 1);
            }
            // The shaft sweeps from the bottom right up to (38, 36); the head's tip at (16, 40)
            // with angle pi + 0.15 points left and slightly up, and its base lies about 23 units
            // back, near the shaft's end.
            QPainterPath arc(QPointF(74, 76));
            arc.cubicTo(QPointF(86, 48), QPointF(64, 30), QPointF(38, 36));
            stroke(p, arc, 9);
            fill(p, arrowHead(QPointF(16, 40), kPi + 0.15, 28, 0.6));
        };
    };
    // Z-order of a selected drawing: a stack of two sheets with an arrow out of it.
    auto layerArrow = [](bool up) {
        return [up](QPainter &p) {
            // Down flips y to 100 - y, so the head's tip at (50, 6) moves to (50, 94) and the
            // sheets move to the top.
            if (!up) {
                p.translate(0, 100);
                p.scale(1, -1);
            }
            // Two open chevrons 14 apart stand for the stacked sheets, and the shaft rises from
            // just above them.
            QPainterPath sheets;
            sheets.moveTo(QPointF(18, 62));
            sheets.lineTo(QPointF(50, 78));
            sheets.lineTo(QPointF(82, 62));
            sheets.moveTo(QPointF(18, 76));
            sheets.lineTo(QPointF(50, 92));
            sheets.lineTo(QPointF(82, 76));
            stroke(p, sheets, 7);
            QPainterPath shaft(QPointF(50, 60));
            shaft.lineTo(QPointF(50, 22));
            stroke(p, shaft, 8);
            // The head's depth is 24 cos 0.6, about 19.8, so its base lies near y 25.8 and covers
            // the shaft's top at y 22.
            fill(p, arrowHead(QPointF(50, 6), -kPi / 2, 24, 0.6));
        };
    };
    all["MRKOLayerUp"] = {small, layerArrow(true)};
    all["MRKOLayerDown"] = {small, layerArrow(false)};
    // Redo reuses the undo drawing mirrored, so changing the arrow's shape changes both.
    all["MRKOUndo"] = {small, curvedArrow(false)};
    all["MRKORedo"] = {small, curvedArrow(true)};
    all["MRKOFlashlight"] = {
        small, [](QPainter &p) {
            QPainterPath beam;
            // A trapezoid wider at the bottom (y 46) over a rounded handle from y 50 to 90.
            beam.addPolygon(QPolygonF({QPointF(36, 14), QPointF(64, 14), QPointF(80, 46), QPointF(20, 46)}));
            beam.closeSubpath();
            fill(p, beam);
            QPainterPath handle;
            handle.addRoundedRect(QRectF(38, 50, 24, 40), 5, 5);
            fill(p, handle);
        }};
    auto scissors = [](double width) {
        // The factory varies only the stroke width: 7 for the plain button and 11 for the on
        // state.
        return [width](QPainter &p) {
            // The blades cross at about (50, 41.4) and end at y 62, just above the finger rings,
            // whose tops are at y 64.
            QPainterPath blades(QPointF(30, 12));
            blades.lineTo(QPointF(64, 62));
            blades.moveTo(QPointF(70, 12));
            blades.lineTo(QPointF(36, 62));
            stroke(p, blades, width);
            QPainterPath rings;
            rings.addEllipse(QPointF(30, 76), 12, 12);
            rings.addEllipse(QPointF(70, 76), 12, 12);
            stroke(p, rings, width);
        };
    };
    all["MRKOScissors"] = {small, scissors(7)};
    all["MRKOScissorsOn"] = {small, scissors(11)};
    auto hand = [](bool filled) {
        return [filled](QPainter &p) {
            QPainterPath palm;
            // The palm spans x 26 to 76; four fingers 11 wide on a 13-unit step end flush with its
            // right edge at 76, the outer two starting 10 lower, and the thumb sticks out left
            // from x 10.
            palm.addRoundedRect(QRectF(26, 44, 50, 46), 16, 16);
            for (int i = 0; i < 4; ++i)
                palm.addRoundedRect(QRectF(26 + i * 13, 12 + (i == 0 || i == 3 ? 10 : 0), 11, 48), 5.5, 5.5);
            palm.addRoundedRect(QRectF(10, 48, 26, 11), 5.5, 5.5);
            // Winding fill counts overlaps as inside, so simplified() merges the overlapping
            // rounded rectangles into one outline; without it the stroke would draw every finger's
            // edge across the palm.
            palm.setFillRule(Qt::WindingFill);
            if (filled)
                fill(p, palm.simplified());
            else
                stroke(p, palm.simplified(), 6);
        };
    };
    all["MRKOHand"] = {small, hand(false)};
    all["MRKOHandOn"] = {small, hand(true)};
    all["MRKOOptions"] = {small, [mid](QPainter &p) {
                              QPainterPath gear = ring(mid, 24, 11);
                              for (int i = 0; i < 8; ++i) {
                                  QPainterPath tooth;
                                  // Each tooth spans radius 20 to 38 and is turned by i * 45
                                  // degrees before it is moved to (50, 50); the ring's outer
                                  // radius of 24 makes the teeth overlap it, and its inner radius
                                  // of 11 leaves the hole.
                                  tooth.addRect(QRectF(-6, -38, 12, 18));
                                  fill(p, QTransform().translate(50, 50).rotate(i * 45).map(tooth));
                              }
                              fill(p, gear);
                          }};
    all["MRKOCloseToolbar"] = {small, [](QPainter &p) {
                                   QPainterPath cross(QPointF(26, 26));
                                   cross.lineTo(QPointF(74, 74));
                                   cross.moveTo(QPointF(74, 26));
                                   cross.lineTo(QPointF(26, 74));
                                   // Width 10 is 2 points on the 20-point button.
                                   stroke(p, cross, 10);
                               }};
    // The minimised tool bar's tab: a chevron towards the screen, where the bar comes back, in the tab's 20 x 40
    // points.
    all["MRKOMiniRight"] = inPoints(QSizeF(20, 40), [](QPainter &p) {
        // inPoints scales by (5, 2.5) and the maker by (0.2, 0.4) at 1x, so a unit is one point
        // both ways and the 2-point stroke keeps its width: a chevron 5 points deep pointing
        // right, between y 14 and 26.
        QPainterPath chevron(QPointF(8, 14));
        chevron.lineTo(QPointF(13, 20));
        chevron.lineTo(QPointF(8, 26));
        stroke(p, chevron, 2);
    });

    // The panel's flashlight light.
    all["MRKOSpotLight"] = {QSizeF(60, 64), [](QPainter &p) {
                                // The design space is stretched over 60 x 64 points; the glow is
                                // centred at the top middle with radius 90 and fades from alpha
                                // 230 to 0 in a pale colour, not a template.
                                QRadialGradient glow(QPointF(50, 0), 90);
                                glow.setColorAt(0, QColor(255, 244, 200, 230));
                                glow.setColorAt(1, QColor(255, 244, 200, 0));
                                // fillRect paints the whole 100 x 100 square, so the gradient's
                                // falloff alone shapes the light.
                                p.fillRect(QRectF(0, 0, 100, 100), glow);
                            }};

    // The canvas's cursors, 24 x 24 points (a design unit is 0.24 point): black shapes with a white edge, so that
    // they show on any background. Hot spots lie on the drawn tips: the brush's at (3, 2), the eraser's at
    // (5, 5), the others in the middle.
    all["MRKOBrushCursor"] = {kCursor, [](QPainter &p) {
                                  QPainterPath handle;
                                  handle.moveTo(88, 92);
                                  handle.lineTo(52, 56);
                                  // Width 12 plus outlined's 8 gives a white edge 20 units wide,
                                  // 4.8 points at 24 points.
                                  outlined(p, handle, 12);
                                  QPainterPath bristles;
                                  bristles.moveTo(12.5, 8.33); // the tip: (3, 2) points
                                  bristles.cubicTo(22, 30, 40, 46, 56, 48);
                                  bristles.lineTo(48, 56);
                                  bristles.cubicTo(46, 40, 30, 22, 12.5, 8.33);
                                  bristles.closeSubpath();
                                  // Drawn after the handle, so its white edge lies over the
                                  // handle's end where the bristles' base meets it near (52, 52).
                                  outlinedFill(p, bristles);
                              }};
    all["MRKOEraserCursor"] = {kCursor, [](QPainter &p) {
                                   // A block along the diagonal whose leading edge passes through (5, 5) points.
                                   const QPointF tip(20.83, 20.83);
                                   // across is perpendicular to along: the leading edge runs from
                                   // tip + across (33.8, 7.8) to tip - across (7.8, 33.8) with the
                                   // tip at its middle, 20.83 x 0.24 = 5 points, and the block
                                   // extends by (44, 44) away from it.
                                   const QPointF across(13, -13);
                                   const QPointF along(44, 44);
                                   QPainterPath block;
                                   block.moveTo(tip + across);
                                   block.lineTo(tip + across + along);
                                   block.lineTo(tip - across + along);
                                   block.lineTo(tip - across);
                                   block.closeSubpath();
                                   outlinedFill(p, block);
                                   QPainterPath band;
                                   // A white band across the block, 45% of the way back, 19.8
                                   // units along each axis, from (53.6, 27.6) to (27.6, 53.6).
                                   band.moveTo(tip + across + along * 0.45);
                                   band.lineTo(tip - across + along * 0.45);
                                   p.setPen(QPen(Qt::white, 5));
                                   p.drawPath(band);
                               }};
    // The open cursor spreads 0.42 rad to each side and the cut cursor nearly closes at 0.12 rad,
    // both pivoting at the centre.
    all["MRKOScissorsCursor"] = {kCursor, [mid](QPainter &p) { scissorsCursor(p, mid, 0.42); }};
    all["MRKOScissorsCutCursor"] = {kCursor, [mid](QPainter &p) { scissorsCursor(p, mid, 0.12); }};
    all["MRKOTextCursor"] = {kCursor, [](QPainter &p) {
                                 QPainterPath beam;
                                 // An I-beam whose ends curl: each end is two cubics meeting the
                                 // stem at (50, 26) and (50, 74), with a crossbar from 40 to 60 at
                                 // the middle.
                                 beam.moveTo(36, 14);
                                 beam.cubicTo(44, 14, 50, 18, 50, 26);
                                 beam.cubicTo(50, 18, 56, 14, 64, 14);
                                 beam.moveTo(50, 26);
                                 beam.lineTo(50, 74);
                                 beam.moveTo(36, 86);
                                 beam.cubicTo(44, 86, 50, 82, 50, 74);
                                 beam.cubicTo(50, 82, 56, 86, 64, 86);
                                 beam.moveTo(40, 50);
                                 beam.lineTo(60, 50);
                                 outlined(p, beam, 7);
                             }};

    // The colour popover: pick from the screen, close, the "#" of the hexadecimal field, the black-and-white swatch.
    all["KPPicker"] = {QSizeF(20, 20), [](QPainter &p) {
                           QPainterPath dropper;
                           dropper.moveTo(22, 78);
                           // The stem runs up and right to (58, 42), the bulb is a disc of radius
                           // 16 at (70, 30), and the thicker collar crosses the stem at right
                           // angles with its middle at (57, 43), next to the stem's end.
                           dropper.lineTo(58, 42);
                           stroke(p, dropper, 10);
                           QPainterPath bulb;
                           bulb.addEllipse(QPointF(70, 30), 16, 16);
                           fill(p, bulb);
                           QPainterPath collar;
                           collar.moveTo(48, 34);
                           collar.lineTo(66, 52);
                           stroke(p, collar, 12);
                       }};
    // The snapshot panel's buttons.
    const QSizeF panelIcon(17, 17);
    const auto plusOval = [mid](bool frame) {
        return [mid, frame](QPainter &p) {
            QPainterPath disc;
            disc.addEllipse(mid, 46, 46);
            fill(p, disc);
            // The disc is filled first; Clear mode then makes every later stroke in this drawing
            // erase, cutting the glyph out of the disc to transparency.
            p.setCompositionMode(QPainter::CompositionMode_Clear);
            QPainterPath plus;
            plus.moveTo(50, 28);
            plus.lineTo(50, 72);
            plus.moveTo(28, 50);
            plus.lineTo(72, 50);
            // The plus path is stroked only when frame is false; the frame variant cuts a 40-unit
            // square outline instead.
            if (frame) {
                QPainterPath corners;
                corners.addRect(QRectF(30, 30, 40, 40));
                stroke(p, corners, 6);
            } else {
                stroke(p, plus, 10);
            }
        };
    };
    all["MRKOAddOval"] = {panelIcon, plusOval(false)};
    all["MRKOAddDazadUdizOval"] = {panelIcon, plusOval(true)};
    all["MRKODeleteAllOval"] = {panelIcon, [mid](QPainter &p) {
                                    QPainterPath disc;
                                    disc.addEllipse(mid, 46, 46);
                                    fill(p, disc);
                                    // The same cut-out: the bin's body and lid line erase through
                                    // the disc.
                                    p.setCompositionMode(QPainter::CompositionMode_Clear);
                                    QPainterPath bin;
                                    bin.addRect(QRectF(34, 38, 32, 36));
                                    bin.moveTo(28, 32);
                                    bin.lineTo(72, 32);
                                    stroke(p, bin, 7);
                                }};
    // 29 x 30 points stretches the design space a little more down than across; this bin is
    // stroked, not cut out.
    all["MRKORemovedSnapshot"] = {QSizeF(29, 30), [](QPainter &p) {
                                      QPainterPath bin;
                                      bin.addRect(QRectF(26, 30, 48, 58));
                                      bin.moveTo(16, 22);
                                      bin.lineTo(84, 22);
                                      bin.moveTo(40, 12);
                                      bin.lineTo(60, 12);
                                      stroke(p, bin, 7);
                                  }};
    all["MRKOSnapshotApply"] = {panelIcon, [](QPainter &p) {
                                    QPainterPath tick;
                                    tick.moveTo(16, 52);
                                    tick.lineTo(40, 76);
                                    // A check mark whose long arm rises to (84, 24); width 11 is
                                    // about 1.9 points at 17 points.
                                    tick.lineTo(84, 24);
                                    stroke(p, tick, 11);
                                }};
    all["MRKOSnapshotShare"] = {panelIcon, [](QPainter &p) {
                                    QPainterPath box;
                                    // An open box whose top leaves a gap from x 30 to 70 for the
                                    // arrow, which rises from (50, 62) to a tip at (50, 10).
                                    box.moveTo(30, 40);
                                    box.lineTo(18, 40);
                                    box.lineTo(18, 90);
                                    box.lineTo(82, 90);
                                    box.lineTo(82, 40);
                                    box.lineTo(70, 40);
                                    box.moveTo(50, 62);
                                    box.lineTo(50, 10);
                                    box.moveTo(34, 26);
                                    box.lineTo(50, 10);
                                    box.lineTo(66, 26);
                                    stroke(p, box, 8);
                                }};
    all["MRKOSnapshotRemove"] = {panelIcon, [](QPainter &p) {
                                     QPainterPath bin;
                                     bin.addRect(QRectF(26, 30, 48, 58));
                                     bin.moveTo(14, 22);
                                     // Width 8 and a lid from 14 to 86 make this bin heavier and
                                     // wider than the removed-snapshot one, whose lid runs from 16
                                     // to 84 at width 7.
                                     bin.lineTo(86, 22);
                                     stroke(p, bin, 8);
                                 }};
    all["MRKOSnapshotQuickLook"] = {panelIcon, [mid](QPainter &p) {
                                        QPainterPath eye;
                                        eye.moveTo(8, 50);
                                        // Each quadratic's middle lies halfway between its ends'
                                        // midpoint (50, 50) and its control point, so the lens
                                        // peaks at y 28 above and y 72 below.
                                        eye.quadTo(50, 6, 92, 50);
                                        eye.quadTo(50, 94, 8, 50);
                                        stroke(p, eye, 7);
                                        QPainterPath pupil;
                                        pupil.addEllipse(mid, 14, 14);
                                        fill(p, pupil);
                                    }};
    all["MRKOSnapshotSave"] = {panelIcon, [](QPainter &p) {
                                   QPainterPath tray;
                                   tray.moveTo(14, 62);
                                   tray.lineTo(14, 88);
                                   tray.lineTo(86, 88);
                                   tray.lineTo(86, 62);
                                   // The down arrow's shaft from y 10 to 66 ends at the point of
                                   // its chevron, which dips below the tray's open top at y 62.
                                   tray.moveTo(50, 10);
                                   tray.lineTo(50, 66);
                                   tray.moveTo(32, 48);
                                   tray.lineTo(50, 66);
                                   tray.lineTo(68, 48);
                                   stroke(p, tray, 8);
                               }};
    all["MRKOSnapshotPutBack"] = {panelIcon, [](QPainter &p) {
                                      QPainterPath back;
                                      back.moveTo(84, 80);
                                      back.quadTo(84, 40, 30, 40);
                                      stroke(p, back, 8);
                                      // The head's base lies 26 cos 0.6, about 21.5, to the right
                                      // of its tip at (14, 40), past the curve's end at (30, 40),
                                      // so the head covers that end.
                                      fill(p, arrowHead(QPointF(14, 40), kPi, 26, 0.6));
                                  }};
    all["MRKOSnapshotCleanUp"] = {
        panelIcon, [](QPainter &p) {
            QPainterPath broom;
            // A stroked handle from the top right down to (46, 56), meeting a filled four-sided
            // head.
            broom.moveTo(70, 10);
            broom.lineTo(46, 56);
            stroke(p, broom, 8);
            QPainterPath head;
            head.addPolygon(QPolygonF({QPointF(30, 52), QPointF(62, 64), QPointF(48, 92), QPointF(12, 82)}));
            head.closeSubpath();
            fill(p, head);
        }};
    all["KPCloseOval"] = {QSizeF(17, 17), [mid](QPainter &p) {
                              QPainterPath cross;
                              // The cross is built first but stroked only after the disc is filled
                              // and Clear is set, so it erases through the disc.
                              cross.moveTo(34, 34);
                              cross.lineTo(66, 66);
                              cross.moveTo(66, 34);
                              cross.lineTo(34, 66);
                              QPainterPath disc;
                              disc.addEllipse(mid, 46, 46);
                              fill(p, disc);
                              p.setCompositionMode(QPainter::CompositionMode_Clear);
                              stroke(p, cross, 10);
                          }};
    const auto hash = [](double width) {
        return [width](QPainter &p) {
            QPainterPath sign;
            // Two slanted uprights and two bars, the lower one offset 4 to the left, make the sign
            // lean; the factory takes only the width, 7 for the plain prefix and 12 for the bold
            // one.
            sign.moveTo(40, 18);
            sign.lineTo(32, 82);
            sign.moveTo(68, 18);
            sign.lineTo(60, 82);
            sign.moveTo(20, 38);
            sign.lineTo(84, 38);
            sign.moveTo(16, 62);
            sign.lineTo(80, 62);
            stroke(p, sign, width);
        };
    };
    all["MRKOHexPrefix"] = {QSizeF(15, 15), hash(7)};
    all["MRKOHexPrefixBold"] = {QSizeF(15, 15), hash(12)};
    all["MRKOBlackWhiteSwatch"] = {QSizeF(15, 15), [mid](QPainter &p) {
                                       p.setPen(Qt::NoPen);
                                       p.setBrush(Qt::white);
                                       // drawPie takes sixteenths of a degree; the white half runs
                                       // from 45 to 225 degrees and the black from 225 to 405, so
                                       // white fills the upper left and black the lower right.
                                       p.drawPie(QRectF(mid.x() - 36, mid.y() - 36, 72, 72), 45 * 16, 180 * 16);
                                       p.setBrush(Qt::black);
                                       p.drawPie(QRectF(mid.x() - 36, mid.y() - 36, 72, 72), 225 * 16, 180 * 16);
                                   }};
    // Whiteboard layouts: a display outline with the covered part filled (drawing rows run down).
    auto layout = [](QRectF covered) {
        return [covered](QPainter &p) {
            // The display is 80 x 60 units from (10, 20), and covered is a fraction of it:
            // RightHalf (0.5, 0, 0.5, 1) fills QRectF(50, 20, 40, 60).
            QPainterPath display;
            display.addRoundedRect(QRectF(10, 20, 80, 60), 6, 6);
            stroke(p, display, 6);
            QPainterPath part;
            part.addRect(
                QRectF(10 + covered.x() * 80, 20 + covered.y() * 60, covered.width() * 80, covered.height() * 60));
            fill(p, part);
        };
    };
    all["MRKOWBLayoutFullSize"] = {kSmall, layout(QRectF(0, 0, 1, 1))};
    all["MRKOWBLayoutLeftHalf"] = {kSmall, layout(QRectF(0, 0, 0.5, 1))};
    all["MRKOWBLayoutRightHalf"] = {kSmall, layout(QRectF(0.5, 0, 0.5, 1))};
    all["MRKOWBLayoutTopHalf"] = {kSmall, layout(QRectF(0, 0, 1, 0.5))};
    all["MRKOWBLayoutBottomHalf"] = {kSmall, layout(QRectF(0, 0.5, 1, 0.5))};
    all["MRKOWBLayoutTopLeftCorner"] = {kSmall, layout(QRectF(0, 0, 0.5, 0.5))};
    all["MRKOWBLayoutTopRightCorner"] = {kSmall, layout(QRectF(0.5, 0, 0.5, 0.5))};
    all["MRKOWBLayoutBottomLeft"] = {kSmall, layout(QRectF(0, 0.5, 0.5, 0.5))};
    all["MRKOWBLayoutBottomRight"] = {kSmall, layout(QRectF(0.5, 0.5, 0.5, 0.5))};
    // QRectF() has zero size, so the covered part has no area and only the display outline shows.
    all["MRKOScreenIcon"] = {kSmall, layout(QRectF())};
    all["MRKOScreenOffIcon"] = {kSmall, [layout](QPainter &p) {
                                    layout(QRectF())(p);
                                    // The off icon reuses the empty layout and adds a slash from
                                    // lower left to upper right.
                                    QPainterPath slash(QPointF(16, 86));
                                    slash.lineTo(QPointF(84, 14));
                                    stroke(p, slash, 7);
                                }};
    all["MRKOWhiteboardIcon"] = {kSmall, [](QPainter &p) {
                                     QPainterPath board;
                                     // The board sits above a stand: a vertical post and two legs
                                     // spreading from (50, 72).
                                     board.addRect(QRectF(12, 16, 76, 54));
                                     stroke(p, board, 6);
                                     QPainterPath stand(QPointF(50, 70));
                                     stand.lineTo(QPointF(50, 88));
                                     stand.moveTo(QPointF(30, 90));
                                     stand.lineTo(QPointF(50, 72));
                                     stand.lineTo(QPointF(70, 90));
                                     stroke(p, stand, 6);
                                 }};
    // The quick tour's buttons, 160 x 100 points, drawn in a 160 x 100 space: a rounded frame with a sign, one
    // chevron for Next, two for Skip, a check mark for the last page.
    const auto tourButton = [](std::function<void(QPainterPath &)> sign) {
        return Artwork{QSizeF(160, 100), [sign](QPainter &p) {
                           // Only x is squeezed: over 160 x 100 the maker scales x by 1.6 and y by
                           // 1.0 at 1x, so after this a unit is one point both ways and the frame
                           // and strokes are not distorted.
                           p.scale(100.0 / 160.0, 1.0);
                           QPainterPath frame;
                           // The frame spans 8 to 152 across and 24 to 76 down with a corner
                           // radius of 26, half its height, so its ends are full semicircles.
                           frame.addRoundedRect(QRectF(8, 24, 144, 52), 26, 26);
                           stroke(p, frame, 5);
                           QPainterPath mark;
                           // Each button's callback adds its sign to an empty path, which is then
                           // stroked at width 7.
                           sign(mark);
                           stroke(p, mark, 7);
                       }};
    };
    all["MRKONext"] = tourButton([](QPainterPath &m) {
        m.moveTo(70, 36);
        m.lineTo(86, 50);
        m.lineTo(70, 64);
    });
    all["MRKOSkip"] = tourButton([](QPainterPath &m) {
        // Two chevrons 20 apart, at x 60 and 80, each 16 deep.
        for (double x : {60.0, 80.0}) {
            m.moveTo(x, 36);
            m.lineTo(x + 16, 50);
            m.lineTo(x, 64);
        }
    });
    all["MRKOQuickTourOk"] = tourButton([](QPainterPath &m) {
        m.moveTo(64, 50);
        m.lineTo(76, 62);
        m.lineTo(98, 38);
    });

    // The tour's demo canvas announces its tools with the same icons at 100 points.
    for (const char *tool : {"Brush", "Arrow", "Rectangle", "Text", "QuickArrow", "Line", "Ellipse"}) {
        const Artwork medium = all.at(std::string(tool) + "Medium");
        // at throws std::out_of_range for a missing name; the copy keeps the medium drawing, and
        // only its size becomes 100 points.
        all[std::string(tool) + "Medium100"] = {QSizeF(100, 100), medium.draw};
    }
    // None of the options artworks' names is used above, so adding them at the end overwrites
    // nothing.
    addOptionsArtworks(all);
}

} // namespace artwork
