#pragma once

#include "foundation/MRKOLink.h"

#include <QPushButton>

#include <optional>

/// A borderless button that reads like a link: its title only, tinted by hover and press, underlined under the
/// pointer. Its link either runs an operation of the application delegate ("inkra://NAME") or opens an address.
class MRKOBlueLinkButton final : public QPushButton
{
    Q_OBJECT
public:
    /// Scheme of the links that run an operation of the application delegate.
    static constexpr char kActionScheme[] = "inkra://";

    explicit MRKOBlueLinkButton(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<MRKOLink> &link() const { return m_link; }
    /// Keeps the link; a link with a title gives the button its title.
    void setLink(const MRKOLink &link);
    /// 1 aligns the title left, 2 right, anything else centres it.
    [[nodiscard]] int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    [[nodiscard]] bool isMouseIn() const { return m_mouseIn; }
    /// The title's size in the link font, as the button sizes itself to fit.
    [[nodiscard]] QSize sizeHint() const override;

    /// Runs the link: an "inkra://" name through the delegate's action table (after closing the current tip), any
    /// other address through the desktop, after which the overlay hides.
    void openTheLink();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::optional<MRKOLink> m_link;
    int m_tag = 0;
    bool m_mouseIn = false;
};
