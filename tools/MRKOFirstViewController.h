#pragma once

#include "tools/MRKODrawMan.h"
#include "tools/MRKOImageView.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class MRKOBlueLinkButton;
class MRKOTools;
class QLabel;

/// The page's own view: hides the demo canvas's colour ball while the pointer is over the logo's hover rectangle
/// or the link button, and passes the pointer's hover on to the logo lying beneath the demo canvas.
class MRKOFirstContainer final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOFirstContainer(QWidget *parent = nullptr);

    [[nodiscard]] MRKODrawMan *drawView() const { return m_drawView; }
    void setDrawView(MRKODrawMan *drawView);
    [[nodiscard]] QWidget *bottomButton() const { return m_bottomButton; }
    void setBottomButton(QWidget *button) { m_bottomButton = button; }
    [[nodiscard]] MRKOImageView *imageView() const { return m_imageView; }
    void setImageView(MRKOImageView *imageView) { m_imageView = imageView; }

    /// The pointer at a point of the page (Qt coordinates), or gone (nothing).
    void pointerMoved(std::optional<QPoint> point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<MRKODrawMan> m_drawView;
    QPointer<QWidget> m_bottomButton;
    QPointer<MRKOImageView> m_imageView;
    bool m_overHidingArea = false;
};

/// The first page of the options side panel: the animated logo, a demo canvas on which every stroke tries another
/// tool, a few lines of text, and a link at the bottom that starts the quick tour. Points, y up.
class MRKOFirstViewController final : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize kPageSize{520, 446}; // points

    explicit MRKOFirstViewController(QWidget *parent = nullptr);
    ~MRKOFirstViewController() override;

    [[nodiscard]] MRKOTools *toolsViewController() const { return m_toolsViewController; }
    /// Keeps the tool bar; the first hand-over makes the demo canvas, later ones only keep the tool bar.
    void setToolsViewController(MRKOTools *toolBar);
    /// Starts the quick tour.
    void bottomAction();

    [[nodiscard]] MRKOImageView *imageView() const { return m_imageView; }
    [[nodiscard]] MRKOFirstContainer *viewContainer() const { return m_viewContainer; }
    [[nodiscard]] QWidget *container() const { return m_container; }
    [[nodiscard]] MRKODrawMan *drawView() const;
    [[nodiscard]] MRKOBlueLinkButton *bottomButton() const { return m_bottomButton; }
    [[nodiscard]] QLabel *label() const { return m_label; }
    [[nodiscard]] QLabel *labelTop() const { return m_labelTop; }
    [[nodiscard]] QLabel *labelCenter() const { return m_labelCenter; }
    [[nodiscard]] QLabel *labelBottom() const { return m_labelBottom; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<MRKOTools> m_toolsViewController;
    MRKOFirstContainer *m_viewContainer = nullptr; // child
    MRKOImageView *m_imageView = nullptr;          // child of the container
    QLabel *m_label = nullptr;                     // child of the container
    QLabel *m_labelTop = nullptr;
    QLabel *m_labelCenter = nullptr;
    QLabel *m_labelBottom = nullptr;
    MRKOBlueLinkButton *m_bottomButton = nullptr;
    QPointer<QWidget> m_container; // holds the demo canvas; made once
    bool m_hasBeenAppear = false;
};
