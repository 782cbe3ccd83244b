#pragma once

#include <QPushButton>

/// An icon-only button tinted by state with a pointing-hand cursor: the icon (a template image) in the on colour,
/// in the rollover colour while the pointer is over it and it is not pressed. `darkUI` picks light tints for use
/// over dark backgrounds.
class KYSocialButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit KYSocialButton(QWidget *parent = nullptr);

    [[nodiscard]] bool darkUI() const { return m_darkUI; }
    void setDarkUI(bool dark);
    [[nodiscard]] const QString &imageName() const { return m_imageName; }
    void setImageName(const QString &name);
    [[nodiscard]] bool isMouseIn() const { return m_mouseIn; }
    /// The icon's tint now: rollover while the pointer is in and the button is up, on otherwise.
    [[nodiscard]] QColor currentTint() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_imageName;
    bool m_darkUI = false;
    bool m_mouseIn = false;
};
