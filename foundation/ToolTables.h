#pragma once

#include "foundation/MRKOToolType.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

namespace inkora {

/// The fixed tables that name the drawing tools: names, groups, icons, related tools, single-key actions and the
/// tool-tip texts of the tool bar and snapshot panel controls; the tool-table methods of MRKOUtils, which it takes as
/// its own.
class ToolTables
{
public:
    ToolTables() = delete;

    /// The single-key action of no action (the largest signed integer, as the tables have always used).
    static constexpr quint64 kNoExtraAction = 0x7FFFFFFFFFFFFFFFull;

    static QString stringForToolType(quint64 type);
    static MRKOToolType toolTypeForString(const QString &name);
    static QString stringForToolGroup(quint64 group);
    static QList<quint64> relatedTypesForToolType(quint64 type);

    static QImage smallImageForToolType(quint64 type);
    static QImage imageForToolType(quint64 type);
    /// The name of the tool's normal icon ("BrushMedium"); empty for a type without one.
    static QString imageNameForToolType(quint64 type);
    static QImage bigImageForToolType(quint64 type);

    static quint64 extraActionForToolType(quint64 type);
    static MRKOToolType toolTypeForExtraAction(quint64 action);
    static quint64 extraActionForString(const QString &identifier);
    static QString actionKeyStringDescriptionForString(const QString &identifier);

    /// Made on first use, with the flashlight's default shortcut of that moment; main thread only.
    static const QHash<QString, QString> &toolsDescriptions();
    /// Makes the descriptions again at their next use; for test fixtures.
    static void forgetToolsDescriptions();
    static QString toolDescriptionWithIdentifier(const QString &identifier);
    static QColor highlightColorForIdentifier(const QString &identifier);
};

} // namespace inkora
