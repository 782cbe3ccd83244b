#pragma once

#include "platform/Layer.h"
#include "tests/support/InkoraFixture.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class MRKOSnapshot;
class QProcess;
class SnapInfo;

/// Builders for snapshot tests: screen images, drawn layers and snapshots.
class SnapshotsFixture : public InkoraFixture
{
protected:
    /// Left half green, right half blue, a red pixel at (0, 0).
    [[nodiscard]] static QImage screenImage(int width, int height);
    /// A layer showing a filled disc in `frame` (canvas points, y up), its contents at `scale` pixels per point.
    [[nodiscard]] static platform::LayerPtr drawing(const QRectF &frame, double scale, const QColor &color);
    /// A drawn object: a filled rectangle with its model, rendered at `scale`.
    [[nodiscard]] static platform::LayerPtr rectangleObject(const QRectF &rect, double scale, const QColor &color);
    /// 1440 x 900 points; with a 2880 x 1800 screen image when `withScreen`.
    [[nodiscard]] static std::shared_ptr<MRKOSnapshot> makeSnapshot(bool withScreen, int drawings);

    /// A small shot under its name: an 80 x 50 point screen image at scale 2, with one drawing unless `dazadUdiz`.
    [[nodiscard]] static std::shared_ptr<MRKOSnapshot> smallShot(const QString &name, bool dazadUdiz = false);
    /// The records' names, in their order.
    [[nodiscard]] static QStringList names(const std::vector<std::shared_ptr<SnapInfo>> &infos);

    [[nodiscard]] QString documents() const;
    QString writeFile(const QString &name, const QByteArray &bytes) const;

    // The stores
    [[nodiscard]] QString dataFolder() const; // $XDG_DATA_HOME/com.Inkora.Inkora
    [[nodiscard]] QString rollPath() const { return dataFolder() + QStringLiteral("/Sequences.db"); }
    [[nodiscard]] QString binPath() const { return dataFolder() + QStringLiteral("/Trash.db"); }
    /// The sqlite3 shell's output lines for the statements, run on the file; fails the test when the shell fails.
    [[nodiscard]] static QStringList sqlite(const QString &database, const QString &sql);
    /// Makes a store file with the program's schema and the given statements, before the program opens it.
    static void makeStore(const QString &database, const QString &sql);
    /// Lets every snapshot file being written land and its record be saved, and the shots kept at the last run come
    /// back.
    void settleWrites();
    /// How many records the roll's store has, as the sqlite3 shell reads it; 0 until the store has its table.
    [[nodiscard]] int records() const;
    /// Where the shots that could not be written in their place are kept at a quit.
    [[nodiscard]] QString keptFolder() const;
    /// The files kept there, in its sequence folders.
    [[nodiscard]] QStringList keptFiles() const;

    /// Shows the overlay of the running `program` by its shortcut and draws one stroke down the diagonal; `output`
    /// is all the program has written, kept up to date while events are processed.
    static void showAndDraw(const QProcess &program, const QByteArray &output);
};
