#include "platform/BackgroundTrashMoves.h"

#include "platform/Dispatch.h"
#include "platform/TrashMover.h"

#include <memory>
#include <utility>

namespace platform {

namespace {

struct Moves
{
    std::shared_ptr<DispatchQueue> queue; // while moves are under way
    int underWay = 0;
};

Moves &moves()
{
    // The moves hand back to the main queue until the process ends: made first, that queue goes last.
    (void)DispatchQueue::main();
    static Moves state;
    return state;
}

} // namespace

void BackgroundTrashMoves::move(const QString &path, Done done)
{
    Moves &state = moves();
    if (!state.queue)
        state.queue = DispatchQueue::createSerial(QStringLiteral("com.Inkora.Inkora.trash-moves"));
    ++state.underWay;
    state.queue->async([path, done = std::move(done)]() mutable {
        std::optional<TrashMove> moved;
        {
            TrashMover mover; // its child is let go before the hand-back, which may end this thread
            moved = mover.move(path, {}, TrashMover::kAnswersWithin);
        }
        DispatchQueue::main().async([moved = std::move(moved), done = std::move(done)] {
            Moves &state = moves();
            // An idle program keeps no thread for them; this one has nothing left to run.
            if (--state.underWay == 0)
                state.queue.reset();
            done(moved);
        });
    });
}

QString BackgroundTrashMoves::failure(const std::optional<TrashMove> &moved)
{
    if (!moved)
        return QStringLiteral("the trash did not answer within %1 seconds").arg(TrashMover::kAnswersWithin.count());
    return moved->isMoved() ? QString() : moved->failure;
}

} // namespace platform
