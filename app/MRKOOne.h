#pragma once

#include "platform/TouchBar.h"

#include <QWidget>

#include <memory>

class MRKOBlueLinkButton;
class QLabel;
class QPushButton;

/// The welcome window of the first launch: five pages on how to start and hide the overlay, how to reach other
/// programs while drawing and the phone remote; the last offers the quick tour. Return presses Continue (Done on
/// the last page). It floats one level above the overlay and offers its two buttons on the Touch Bar too.
class MRKOOne final : public QWidget, public platform::TouchBarDelegate
{
    Q_OBJECT
public:
    static constexpr char kContinueIdentifier[] = "com.Inkora.continueButton";
    static constexpr char kDiscoverIdentifier[] = "com.Inkora.discoverButton";
    static constexpr double kReactivationDelay = 0.25; // seconds after the window is exposed

    explicit MRKOOne(QWidget *parent = nullptr);
    ~MRKOOne() override;

    /// Shows the window one level above the overlay windows.
    void showWindow();
    /// Continue: the next page, or on the last page "FirstTimeRun" YES and the window closes.
    void closeWindow();
    /// Stores "FirstTimeRun" YES, closes without arming re-activation and starts the tour through the delegate.
    void takeAQuickTour();
    /// The page on how a phone remote connects.
    void inkoraiOS();
    /// 500 × 300 points with the named picture at its own size in the lower left corner.
    [[nodiscard]] static QImage welcomeImageWithName(const QString &name);

    /// 0 while page 1 shows, then 1 to 4 for pages 2 to 5 (and beyond after Done).
    [[nodiscard]] qint64 state() const { return m_state; }
    [[nodiscard]] bool shouldOpenQuickTour() const { return m_shouldOpenQuickTour; }
    [[nodiscard]] QPushButton *continueButton() const { return m_continueButton; }
    [[nodiscard]] QPushButton *tourButton() const { return m_tourButton; }
    [[nodiscard]] MRKOBlueLinkButton *linkButton() const { return m_linkButton; }
    [[nodiscard]] QLabel *topLabel() const { return m_topLabel; }
    [[nodiscard]] QLabel *secondaryLabel() const { return m_secondaryLabel; }
    [[nodiscard]] QLabel *imageView() const { return m_imageView; }

    /// The window's Touch Bar, made on first ask.
    [[nodiscard]] platform::TouchBar *touchBar() { return m_touchBarHost.touchBar(); }
    [[nodiscard]] std::shared_ptr<platform::TouchBarItem> makeItemForIdentifier(platform::TouchBar &bar,
                                                                                const QString &identifier) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    [[nodiscard]] std::unique_ptr<platform::TouchBar> makeTouchBar();
    void showPage(const QString &title, const QString &text, const QImage &image);
    /// The page's picture at the scale the display leaves it.
    void showPicture();
    /// Makes the whole window, with its frame, fit the display it is on: the picture gives way.
    void fitToScreen();
    /// Places the controls in a window `width` points wide around a picture of `pictureScale` times its full size.
    void layOut(double pictureScale, int width);
    void showSecond();
    void showThird();
    void showFourth();
    void showFifth();
    /// The windows's closing: arms the delegate's re-activation unless the tour was chosen or the overlay shows.
    void windowWillClose();
    /// The activation shortcut as the user reads it, " or by shortcut Super+Alt+D"; empty without one.
    [[nodiscard]] static QString activationHint();

    qint64 m_state = 0;
    bool m_shouldOpenQuickTour = false;
    QPushButton *m_continueButton = nullptr;    // child
    QPushButton *m_tourButton = nullptr;        // child
    MRKOBlueLinkButton *m_linkButton = nullptr; // child
    QLabel *m_topLabel = nullptr;               // child
    QLabel *m_secondaryLabel = nullptr;         // child
    QLabel *m_imageView = nullptr;              // child
    QLabel *m_heading = nullptr;                // child
    QImage m_picture;                           // the page's, at its full size
    double m_pictureScale = 1;
    bool m_followsScreen = false;
    std::weak_ptr<platform::TouchBarItem> m_touchBarButton;
    platform::TouchBarHost m_touchBarHost;
};
