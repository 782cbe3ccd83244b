#pragma once

#include <QString>

#include <array>
#include <memory>

class AppDelegate;
class KQShortCut;
class QWidget;

namespace inkora {

/// The shortcuts of the delegate's commands, one row each of a binding table (property, stored key, command): the
/// two activation shortcuts bound for the whole run, the in-overlay ones only while the overlay shows, and the
/// single switches the overlay binds and unbinds on its own. Works on its delegate through a reference.
class CommandShortcuts final
{
public:
    static constexpr int kShortCutCount = 63;

    explicit CommandShortcuts(AppDelegate &app);
    ~CommandShortcuts();
    CommandShortcuts(const CommandShortcuts &) = delete;
    CommandShortcuts &operator=(const CommandShortcuts &) = delete;

    /// The shortcut of a command by its property name ("undoShortCut"); null until the command is first bound.
    [[nodiscard]] std::shared_ptr<KQShortCut> shortCutForProperty(const QString &property) const;
    void setShortCutForProperty(const QString &property, std::shared_ptr<KQShortCut> shortCut);
    [[nodiscard]] std::shared_ptr<KQShortCut> activateShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> activateWithoutShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> quitShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> clearCanvasShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> flashlightShortCut() const;
    [[nodiscard]] std::shared_ptr<KQShortCut> pinOnTopShortCut() const;
    /// The DazadUdiz command's shortcut; null until the shortcuts are registered. A press unbinds it meanwhile.
    [[nodiscard]] std::shared_ptr<KQShortCut> dazadUdizShortCut() const;
    void setDazadUdizShortCut(std::shared_ptr<KQShortCut> shortCut);
    /// The two activation commands: bound for the whole run.
    /// Binds the two activation shortcuts; when the desktop, another program or another copy of Inkora holds one,
    /// the status item tells the user once which combination is taken, by whom when it is Inkora, and what to do.
    void registerCommonShortCuts();
    void unregisterCommonShortCuts();
    /// The 61 in-overlay commands: bound only while the overlay is shown. The status item names once a run those
    /// the desktop or another program holds.
    void registerApplicationShortCuts();
    void unregisterApplicationShortCuts();
    void registerQuitShortCut();
    void unregisterQuitShortCut();
    void registerDeleteIfNeeded();
    void unregisterDeleteIfNeeded();
    void registerFlashlightIfNeeded();
    void unregisterFlashlightIfNeeded();
    void registerFnContainigShortCuts();
    void unregisterFnContainigShortCuts();
    /// The focus widget of the program's active window; null when none of its windows is active.
    [[nodiscard]] QWidget *inkoraFirstResponder() const;

    [[nodiscard]] bool deleteBinded() const { return m_deleteBinded; }
    [[nodiscard]] bool flashlightBinded() const { return m_flashlightBinded; }

private:
    AppDelegate &m_app;                                                  // the owner
    std::array<std::shared_ptr<KQShortCut>, kShortCutCount> m_shortCuts; // by row of the binding table
    bool m_deleteBinded = false;
    bool m_flashlightBinded = false;
    bool m_activationRefusalTold = false;
    bool m_overlayRefusalTold = false;
};

} // namespace inkora
