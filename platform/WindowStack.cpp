#include "platform/WindowStack.h"

#include "platform/RaiseWatch.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace platform {

namespace {

// What X maps without asking the window manager: it neither frames nor restacks these.
bool isOverrideRedirect(const QWidget &window)
{
    const Qt::WindowType type = window.windowType();
    return window.windowFlags().testFlag(Qt::X11BypassWindowManagerHint) || type == Qt::Popup || type == Qt::ToolTip;
}

/// Orders its dialog front whenever it shows, and gives the keyboard back to the window of ours that had it when the
/// dialog goes; lives as the dialog's child.
class DialogFront final : public QObject
{
public:
    static constexpr const char *kName = "WindowStackDialogFront";

    explicit DialogFront(QWidget &dialog) : QObject(&dialog)
    {
        setObjectName(QLatin1String(kName));
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Only a window the window manager does not know: it gives the keyboard back to those it manages itself.
            QWidget *active = QApplication::activeWindow();
            m_keyboard = active && active != watched && isOverrideRedirect(*active) ? active : nullptr;
            WindowStack::shared().orderFront(*static_cast<QWidget *>(watched));
        } else if (event->type() == QEvent::Hide && m_keyboard && m_keyboard->isVisible()) {
            if (WindowSystem *system = services().windowSystem.get())
                system->takeKeyboardBackAfterDialog(*m_keyboard);
        }
        return false;
    }

private:
    QPointer<QWidget> m_keyboard; // the window of ours that had the keyboard when the dialog showed
};

} // namespace

WindowStack &WindowStack::shared()
{
    // Never destroyed: windows dropped by blocks still queued at exit take themselves out of it after statics go.
    static WindowStack *stack = new WindowStack;
    return *stack;
}

WindowStack::~WindowStack() = default;

void WindowStack::setLevel(QWidget &window, int level)
{
    place(window, level, {});
}

void WindowStack::setLevel(QWidget &window, std::function<int()> level)
{
    const int now = level();
    place(window, now, std::move(level));
}

void WindowStack::setLevelAbove(QWidget &window, const QWidget &owner, int offset)
{
    // An owner that is gone leaves the window where it last stood.
    setLevel(window, [this, owner = QPointer<const QWidget>(&owner), last = level(owner) + offset, offset]() mutable {
        if (owner)
            last = level(*owner) + offset;
        return last;
    });
}

void WindowStack::place(QWidget &window, int level, std::function<int()> follows)
{
    purge();
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.window == &window; });
    if (it == m_entries.end()) {
        m_entries.append(Entry{&window, level, std::move(follows)});
        // QWidget::raise() takes a window over every other, those of higher levels too: it goes back in front of
        // its own level only.
        if (!m_raiseWatch) {
            m_raiseWatch = std::make_unique<RaiseWatch>([this](QWidget &raised) {
                if (!m_restacking)
                    orderFront(raised);
            });
        }
        m_raiseWatch->watch(window);
    } else {
        // The order goes by levels alone: the same level now needs no restack.
        const bool unchanged = it->level == level;
        it->level = level;
        it->follows = std::move(follows);
        if (unchanged)
            return;
    }
    if (window.isVisible())
        restack();
}

void WindowStack::setDialogLevel(QWidget &dialog, int level)
{
    if (!dialog.findChild<QObject *>(QLatin1String(DialogFront::kName), Qt::FindDirectChildrenOnly))
        new DialogFront(dialog); // child
    setLevel(dialog, level);
}

int WindowStack::level(const QWidget &window) const
{
    for (const Entry &e : m_entries) {
        if (e.window == &window)
            return e.follows ? e.follows() : e.level;
    }
    return 0;
}

void WindowStack::remove(const QWidget &window)
{
    m_entries.removeIf([&](const Entry &e) { return e.window.isNull() || e.window == &window; });
    if (m_entries.isEmpty())
        followForeignStacking(false);
}

void WindowStack::orderFront(QWidget &window)
{
    purge();
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.window == &window; });
    if (it == m_entries.end())
        return;
    const Entry entry = *it;
    m_entries.erase(it);
    m_entries.append(entry);
    restack();
}

void WindowStack::restack()
{
    purge();
    updateFollowingLevels();
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return a.level < b.level; });
    // The offscreen platform of headless runs has no stacking to change.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // A window manager stacks the windows it frames as it will, and keeps them under every override-redirect one
    // however they are raised: those go up first, bottom first.
    // A framed window that someone else unmapped (Qt still calls it visible) has no frame any more: raised, it
    // would go over every override-redirect window, and those placed under it with it.
    WindowSystem *system = services().windowSystem.get();
    const QScopedValueRollback<bool> ours(m_restacking, true);
    const auto placed = [system](QWidget &window) {
        return window.isVisible() && (isOverrideRedirect(window) || !system || system->isOnScreen(window));
    };
    bool anyVisible = false;
    for (const Entry &e : m_entries) {
        if (e.window->isVisible())
            anyVisible = true;
        if (placed(*e.window) && !isOverrideRedirect(*e.window))
            e.window->raise();
    }
    // Then ours that X stacks as we say, from the top down, each right under the window above it. Raising them
    // bottom first would take each lower one over the higher ones for a moment, and the window under the pointer
    // would lose it and get it back: hover help closes as soon as it opens.
    QWidget *above = nullptr;
    for (auto it = m_entries.crbegin(); it != m_entries.crend(); ++it) {
        QWidget *window = it->window;
        if (!placed(*window))
            continue;
        if (isOverrideRedirect(*window)) {
            if (above && system)
                system->stackBelow(*window, *above);
            else if (!system || !system->raiseUnderHelper(*window))
                window->raise();
        }
        above = window;
    }
    followForeignStacking(anyVisible);
    m_restackObservers.removeIf([](const auto &entry) { return entry.first.isNull(); });
    for (const auto &entry : QList(m_restackObservers))
        entry.second();
}

void WindowStack::addRestackObserver(QObject *context, std::function<void()> observer)
{
    m_restackObservers.append({QPointer<QObject>(context), std::move(observer)});
}

void WindowStack::followForeignStacking(bool follow)
{
    if (!follow) {
        m_foreignMonitor.reset();
        return;
    }
    if (m_foreignMonitor)
        return;
    auto &windowSystem = services().windowSystem;
    if (!windowSystem)
        return;
    // A burst of changes (a window mapped with its frame) restacks once.
    m_foreignMonitor = windowSystem->addForeignStackingMonitor([this] {
        if (m_restackPending)
            return;
        m_restackPending = true;
        QTimer::singleShot(0, [this] {
            m_restackPending = false;
            restack();
        });
    });
}

QList<QWidget *> WindowStack::stackingOrder() const
{
    QList<QWidget *> order;
    for (const Entry &e : m_entries) {
        if (e.window && e.window->isVisible())
            order.append(e.window.data());
    }
    return order;
}

void WindowStack::updateFollowingLevels()
{
    for (Entry &e : m_entries) {
        if (e.follows)
            e.level = e.follows();
    }
}

void WindowStack::purge()
{
    m_entries.removeIf([](const Entry &e) { return e.window.isNull(); });
}

} // namespace platform
