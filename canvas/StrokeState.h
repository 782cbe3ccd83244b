#pragma once

#include "foundation/SrgbColor.h"
#include "objects/AttributedString.h"
#include "platform/Contents.h"
#include "platform/Path.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class MRKOPill;
class MRKOTextPill;
namespace platform {
class BitmapContext;
}

namespace inkora {

class StrokeCache;

/// What a press works on: the points and rectangles of the stroke in progress, its colours, the cache it is rendered
/// into, and the flags of the pointer loop. A canvas holds one and hands it to the helpers that draw. Coordinates are
/// the canvas's view points. Main thread only.
struct StrokeState
{
    StrokeState();
    ~StrokeState();
    StrokeState(const StrokeState &) = delete;
    StrokeState &operator=(const StrokeState &) = delete;

    /// Whether the stroke touched anything; a width that is not a number counts as a size.
    [[nodiscard]] bool isCurrentRectHasSize() const;
    /// A new cache over `bounds` at `scale`; false (and no cache) when it cannot be made.
    bool makeCache(const QRectF &bounds, double scale);
    void releaseContextAndCacheImageIfNeeded();
    /// Null without a cache.
    [[nodiscard]] platform::BitmapContext *currentCacheContext() const;
    /// Keeps the cache's pixels under `rect` (clipped to `bounds`) for the next paint of exactly that rectangle.
    void prepareCroppedChunk(const QRectF &rect, const QRectF &bounds, double scale);
    void removeCroppedChunkIfNeeded();

    // Points and rectangles
    QPointF point0, point1, point2, point3; // the last four pointer positions, oldest first
    QPointF mouseDownPoint;
    std::array<QPointF, 5> pointBatch{};
    qint64 pointIndex = 0;
    bool hasInitialBrushSegment = false;
    QRectF currentRect;  // the area the stroke in progress touched
    QRectF prevRendRect; // the area rendered last
    double maxDragBrushSize = 2;
    std::vector<QPointF> discardedPoints; // set aside by the pointer-rate limit
    platform::Path sharedPath;            // centre line of the stroke in progress
    // Model and text of a drawing in progress, as the shape and text tools leave them for finishing.
    std::shared_ptr<MRKOPill> workingPill;
    std::shared_ptr<MRKOTextPill> workingTextPill;
    std::optional<AttributedString> currentString; // the text box of a text drag
    bool textHasEdited = false;
    quint64 drawnToolType = 0;

    // Colours of the stroke
    SrgbColor hueColor, prevHueColor, hueFirstColor;
    double mouseDownHue = 0;

    // Cache
    std::unique_ptr<StrokeCache> cache;
    QRectF contextRect; // what the cache covers
    platform::ImagePtr croppedChunk;
    QRectF croppedChunkRect;
    bool viewLiesOverDrawings = false; // while painted over drawings: the cache goes over them, not in their place

    // The pointer loop
    // Where the press or drag being handled put the pointer: asking the window system costs a round trip per sample,
    // and a program running behind would read where the pointer went on to.
    std::optional<QPointF> dragPointer;
    bool isMouseDraggedEnough = false;
    bool moveFlag = false;
    bool straighten = false;
    bool filled = false;
    bool shftPressed = false;
    bool ctrlPressed = false;
    bool isEraser = false;
    bool selectiveFlashlightFlag = false;
    bool fullScreenDazadUdizByShortcut = false;
    double shftPressingTime = 0; // media time
    double ctrlPressingTime = 0;
    bool screenDisabled = false;
    quint64 auxAction = 0;
    quint64 quickAuxAction = 0;
};

} // namespace inkora
