#pragma once

#include "platform/TrashMove.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <sys/types.h>

namespace platform {

/// Moves into the desktop's trash done by a child process of the program's own (the program started again with
/// `kArgument`), so that a trash that stops answering (a network or FUSE file system) holds up that child alone:
/// no thread of the program waits on it for longer than a move's bound, and the program's end never does. One mover
/// serves moves in order; the child starts with the first. Any thread, one at a time.
class TrashMover final
{
public:
    /// The hidden argument that makes the program a mover.
    static constexpr const char *kArgument = "--inkora-trash-mover";
    /// How long a move usually waits for the trash to answer.
    static constexpr std::chrono::seconds kAnswersWithin{5};
    /// How long a child may take to start; a move's bound runs from then, so that a loaded machine, slow to start a
    /// program, is not taken for a trash that does not answer.
    static constexpr std::chrono::seconds kStartsWithin{30};
    /// For tests of a child that ends unasked: "after-move" ends it (SIGKILL) between a move and its answer,
    /// "after-record" between the move's record in the trash and the file's rename, "before-move" before it moves
    /// anything; and of one that answers late: "stops-after-move", "stops-after-record" and "stops-before-move" stop
    /// it (SIGSTOP) there.
    static constexpr const char *kEndsEnvironment = "INKORA_TEST_TRASH_MOVER_ENDS";

    TrashMover();
    /// Lets the child go: it ends once its move is over; one stuck in the file system is killed and left behind. A
    /// record in the trash that a move ended before its rename left, its file still in its place, is forgotten once
    /// the child has ended, by a child of its own that nothing waits for.
    ~TrashMover();
    TrashMover(const TrashMover &) = delete;
    TrashMover &operator=(const TrashMover &) = delete;

    /// As TrashMove::move, waiting at most `bound` once the child has started (its first move starts it). At the
    /// bound the file's place tells, as for a child that ended: gone, it is Moved (the place in the trash unknown) and
    /// the next move starts another child; still there, nothing, and for every later move of this mover: the move
    /// asked for may still happen, once the file system answers. A child that does not start is not asked
    /// (Interrupted). A child that ended without an answer (killed, or out of memory) moved the file when it is gone
    /// from `path` (Moved, the place in the trash unknown), and did not when it is still there (Interrupted); the next
    /// move starts another.
    [[nodiscard]] std::optional<TrashMove> move(const QString &path, const QString &name,
                                                std::chrono::milliseconds bound);

    /// Whether a child of a mover that gave up on it may still move the file at `path`: it was asked to and has not
    /// ended yet (stuck in the file system, or killed there). Any thread.
    [[nodiscard]] static bool mayStillMove(const QString &path);

    /// In main(), before anything else: when the program was started as a mover, serves the moves asked on its
    /// standard input until it ends and returns the exit status; -1 otherwise.
    [[nodiscard]] static int runIfAsked(int argc, char **argv);

private:
    bool start();
    void stop();

    QString m_path;     // of the move asked last, until it is answered
    QString m_recorded; // the record in the trash that move made, until it is answered
    pid_t m_child = -1;
    int m_link = -1;     // a socket to the child's standard input and output
    QByteArray m_buffer; // what was read of the child's lines
    bool m_stuck = false;
    bool m_ready = false; // the child has greeted
};

} // namespace platform
