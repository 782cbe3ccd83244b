#pragma once

#include <QImage>
#include <QWidget>

/// The swatch inside the selected-object colour button. It shows an image and lets every click through to the
/// button.
class MRKOSelectedLayerColorSwatch final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOSelectedLayerColorSwatch(QWidget *parent = nullptr);

    [[nodiscard]] const QImage &image() const { return m_image; }
    void setImage(const QImage &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
