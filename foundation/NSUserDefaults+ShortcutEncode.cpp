/*
 * Stores colours and shortcuts in the defaults as strings, and an invalid colour or a null
 * shortcut removes the key. The readers accept either a string or a byte-array archive. An archive
 * is decoded and at once rewritten under the same key through the setter, so each key is converted
 * on its first read. A value of any other type reads as nothing.
 */
#include "foundation/InkoraLog.h"
#include "foundation/KQShortCut.h"
#include "foundation/NSColor+OnOffColor.h"
#include "foundation/NSUserDefaults+ShortcutEncode.h"
#include "platform/Defaults.h"
#include "platform/KeyedUnarchiver.h"

namespace {

/// The colour an older archive holds. This program has never archived a colour under a settings key, so no such
/// archive can be read: the value counts as no colour.
inkora::SrgbColor unarchivedColor(const QByteArray &data)
{
    // The data is ignored, and a default-constructed colour is returned for every archive.
    Q_UNUSED(data)
    return {};
}

} // namespace

namespace ShortcutEncode {

void setSRGBColorForKey(platform::Defaults &defaults, const inkora::SrgbColor &color, const QString &key)
{
    // Removing the key instead of storing something means the next read finds no string and
    // returns an empty colour.
    if (!color.isValid()) {
        defaults.removeObjectForKey(key);
        return;
    }
    defaults.setObject(OnOffColor::srgbColorStringValue(color), key);
}

inkora::SrgbColor srgbColorForKey(platform::Defaults &defaults, const QString &key)
{
    const QVariant value = defaults.objectForKey(key);
    switch (value.typeId()) {
    // The decoded colour goes back through setSRGBColorForKey: it replaces the archive with a
    // string, or removes the key when the colour is not valid.
    case QMetaType::QByteArray: {
        const inkora::SrgbColor color = unarchivedColor(value.toByteArray());
        setSRGBColorForKey(defaults, color, key);
        return color;
    }
    case QMetaType::QString:
        return OnOffColor::srgbColorWithString(value.toString());
    default:
        return {};
    }
}

void setShortcutForKey(platform::Defaults &defaults, const std::shared_ptr<KQShortCut> &shortCut, const QString &key)
{
    if (!shortCut) {
        defaults.removeObjectForKey(key);
        return;
    }
    defaults.setObject(shortCut->shortcutObjectStringValue(), key);
}

std::shared_ptr<KQShortCut> shortcutForKey(platform::Defaults &defaults, const QString &key)
{
    const QVariant value = defaults.objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return KQShortCut::shortcutObjectWithString(value.toString());
    case QMetaType::QByteArray: {
        // A failed decode gives null, and setShortcutForKey then removes the key, so a broken
        // archive is dropped on its first read.
        auto shortCut = unarchivedShortCut(value.toByteArray());
        setShortcutForKey(defaults, shortCut, key);
        return shortCut;
    }
    default:
        return nullptr;
    }
}

std::shared_ptr<KQShortCut> unarchivedShortCut(const QByteArray &data)
{
    // Registered before every decode so that the unarchiver can resolve the "KQShortCut" class
    // name in the data.
    KQShortCut::registerArchiveClass();
    return platform::KeyedUnarchiver::unarchivedObjectOfClass<KQShortCut>(QStringLiteral("KQShortCut"), data);
}

} // namespace ShortcutEncode
