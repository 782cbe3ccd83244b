#pragma once

#include "canvas/MRKOOverlay.h"
#include "foundation/ActionTarget.h"
#include "tools/MRKOMessageView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <memory>

class MRKORatingView;

/// The About pane of the options side panel: the version, the copyright line and the user's star rating of this
/// version; it asks before it sends the user to write feedback or to rate the version. Asking: the message panel
/// lies along the pane's top edge and a dark overlay over the pane catches clicks; closed: the panel lies just
/// above the top edge and there is no overlay.
class MRKOAboutViewController final : public QWidget, public inkora::ActionTarget
{
    Q_OBJECT
public:
    /// What the open question is for.
    enum Reason : quint64 { RateTheVersion = 0, SendFeedback = 1 };
    static constexpr char kCopyright[] = "© The Inkora project";

    explicit MRKOAboutViewController(QWidget *parent = nullptr);
    ~MRKOAboutViewController() override;

    void rateSelected(MRKORatingView *sender);
    void showButtonIfNeeded() {}
    void contactUs();
    void rateTheApp();
    void openMessage();
    [[nodiscard]] QRectF openMessageRect() const;
    [[nodiscard]] QRectF closeMessageRect() const;
    void cancelMessage();
    void okMessage();
    void closeMessage();
    void goToWebPage();
    void quickTour();
    static void closeAll();

    [[nodiscard]] QLabel *versionLabel() const { return m_versionLabel; }
    [[nodiscard]] QLabel *crLabel() const { return m_crLabel; }
    [[nodiscard]] MRKORatingView *rateView() const { return m_rateView; }
    [[nodiscard]] MRKOMessageView *messageView() const { return m_messageView; }
    [[nodiscard]] QLabel *messageLabel() const { return m_messageLabel; }
    [[nodiscard]] MRKOOverlay *overlay() const { return m_overlay; }
    [[nodiscard]] Reason reason() const { return m_reason; }
    [[nodiscard]] QPushButton *contactButton() const { return m_contactButton; }
    [[nodiscard]] QPushButton *rateButton() const { return m_rateButton; }

    [[nodiscard]] bool respondsToAction(const QString &action) const override;
    void performAction(const QString &action, const platform::Event *event) override;

private:
    /// Moves the panel to a frame given with y up, animated.
    void moveMessageView(const QRectF &frame);

    QLabel *m_versionLabel = nullptr;        // child
    QLabel *m_crLabel = nullptr;             // child
    MRKORatingView *m_rateView = nullptr;    // child
    QPushButton *m_contactButton = nullptr;  // child
    QPushButton *m_rateButton = nullptr;     // child
    QPointer<MRKOMessageView> m_messageView; // child
    QPointer<QLabel> m_messageLabel;         // the message view's
    QPointer<MRKOOverlay> m_overlay;         // child while a question is open
    Reason m_reason = RateTheVersion;
};

/// The Feedback pane: links to the project's page, the product's page and a feedback mail.
class MRKOFeedbackViewController final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOFeedbackViewController(QWidget *parent = nullptr);

    void openWebPage();
    void openInkoraWebPage();
    void openMail();
    static void closeAll();
};

/// A faint picture behind a pane, fainter in a light appearance than in a dark one.
class MRKOBackImageView final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOBackImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    /// 0.1 in a dark appearance, 0.08 in a light one.
    [[nodiscard]] double alphaValue() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
