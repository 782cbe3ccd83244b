/*
 * Lists the displays Qt knows, main one first, with frames measured around the main display. Posts
 * the screen-parameters notification whenever a screen is added, removed, made main, moved or
 * rescaled. Each screen is watched once at construction or as it comes. Each output name gets a
 * number kept in a table for the object's life, so a name keeps its number while screens come and
 * go.
 */
#include "platform/linux/QtScreens.h"

#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {

QtScreens::QtScreens()
{
    const auto *app = qGuiApp;
    // Without a GUI application nothing is watched and no notification is ever posted.
    if (!app)
        return;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        // The new screen is watched before the change is posted, so its own later moves are posted
        // too.
        watch(screen);
        postChange();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this] { postChange(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this] { postChange(); });
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
}

QtScreens::~QtScreens() = default;

QList<ScreenInfo> QtScreens::screens() const
{
    QList<ScreenInfo> list;
    const QScreen *main = QGuiApplication::primaryScreen();
    if (!main)
        return list;
    QList<QScreen *> ordered = QGuiApplication::screens();
    ordered.removeOne(const_cast<QScreen *>(main));
    ordered.prepend(const_cast<QScreen *>(main));
    const QRect mainGeometry = main->geometry();
    for (const QScreen *screen : std::as_const(ordered)) {
        ScreenInfo info;
        info.frame = platform::frameFromQt(screen->geometry(), mainGeometry);
        info.backingScale = screen->devicePixelRatio();
        info.name = screen->name();
        info.number = numberFor(info.name);
        list.append(info);
    }
    return list;
}

void QtScreens::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, [this] { postChange(); });
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { postChange(); });
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, [this] { postChange(); });
}

void QtScreens::postChange()
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(kScreenParametersDidChangeNotification), this);
}

quint32 QtScreens::numberForName(const QString &name)
{
    // 32-bit FNV-1a over the name's UTF-8 bytes.
    quint32 hash = 2166136261u;
    for (const char byte : name.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash;
}

quint32 QtScreens::numberFor(const QString &name) const
{
    auto it = m_numbers.constFind(name);
    if (it != m_numbers.constEnd())
        return *it;
    // Another output's number is not taken, however unlikely the clash; 0 names no display.
    const QList<quint32> taken = m_numbers.values();
    quint32 number = numberForName(name);
    // A clash moves the number up until it is free; past 0xFFFFFFFF it wraps to 0, which is
    // skipped to 1.
    while (number == 0 || taken.contains(number))
        ++number;
    m_numbers.insert(name, number);
    return number;
}

} // namespace platform
