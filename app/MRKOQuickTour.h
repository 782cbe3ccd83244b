#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <vector>

class MRKODrawMan;
class MRKOQuickTourView;
class MRKOWindow;
class QWidget;
namespace platform {
class Layer;
}

/// The guided walk through the tool bar, the colour popover, the snapshot panel and the options side panel, in a
/// window of its own over the first display at the highest level. While it runs, the user's drawings are set
/// aside and the user draws on a demo canvas in freeze mode. States: not shown (`index` 0, no window) and shown
/// (`index` 1 to 20, step `index` - 1 on screen). Main thread only.
class MRKOQuickTour final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWindowLevel = 2147483631;
    static constexpr int kLastStep = 19;

    [[nodiscard]] static MRKOQuickTour &sharedQuickTour();
    /// Whether the shared tour was made, without making it.
    [[nodiscard]] static MRKOQuickTour *existingQuickTour();
    /// Ends the shared tour and its window without putting anything back, as a new process has none; for test
    /// fixtures.
    static void resetShared();
    /// Starts a tour unless one is shown.
    static void startIfNeeded();
    /// The demo canvas while a tour is shown; null otherwise.
    [[nodiscard]] static MRKODrawMan *shownDrawMan();

    void start();
    /// Shows step `index` and advances; step 20 ends the tour.
    void next();
    /// Shows the step before the one on screen; nothing on step 0.
    void prev();
    /// Ends the tour, putting back what the user had.
    void skip();
    void theEnd() { skip(); }
    [[nodiscard]] bool isTourShown() const { return m_index != 0; }
    [[nodiscard]] bool isTourShownAndHasPrev() const { return m_index >= 2; }
    [[nodiscard]] qint64 index() const { return m_index; }

    /// Puts the hole on the view (a scale below 0 enlarges its rectangle, else a circle of the scale times its
    /// radius) and shows the texts; the demo canvas fades what was drawn and is back in freeze mode 0.3 s later.
    void showForView(QWidget *view, const QString &text, const QString &description, double scale);
    /// The view's rectangle in the coordinates of the first display (points, y up); zero without a view.
    [[nodiscard]] static QRectF rectOfView(const QWidget *view);
    /// The centre of that rectangle as origin; width and height both the radius, 1.2 × the view's height.
    [[nodiscard]] static QRectF pointWithRadiusOfView(const QWidget *view);

    /// Adds the demo canvas's snapshot to the roll when the user drew on it during the step: the samples the step
    /// drew and the fading drawings of the step before do not count.
    void takeASnapshotIfNeeded();
    void changeColorTypeToRainbowIfNeeded();
    void forceReEnableToolPanel();
    void showRect();
    void showStyles();
    static void forceOpenSnapshots();
    static void closeSnapshotsIfNeeded();

    [[nodiscard]] MRKOWindow *quickTourWindow() const { return m_window.get(); }
    [[nodiscard]] MRKODrawMan *drawMan() const;
    [[nodiscard]] MRKOQuickTourView *quickTourView() const;

private:
    MRKOQuickTour();
    ~MRKOQuickTour() override;
    Q_DISABLE_COPY_MOVE(MRKOQuickTour)
    /// Performs step `step` of the table; answers NO when the step ended the tour.
    bool performStep(qint64 step);
    void buildWindow(const QRectF &frame, double scale);
    void rememberWhatTheStepShows();
    [[nodiscard]] bool hasDrawingsOfTheUser() const;

    std::unique_ptr<MRKOWindow> m_window;
    qint64 m_index = 0;
    QPointer<MRKODrawMan> m_drawMan;                              // child of the tour view
    QPointer<MRKOQuickTourView> m_quickTourView;                  // child of the window
    QPointer<QWidget> m_snapshotsPlaceholder;                     // child of the window during step 14
    std::vector<std::weak_ptr<platform::Layer>> m_shownByTheStep; // the demo canvas's drawings when its step began
};
