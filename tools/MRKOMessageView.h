#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

/// A panel that slides over a pane to ask a question: a message, a cancel button and a progress indicator. A click
/// on the panel itself never reaches the views beneath it.
class MRKOMessageView final : public QWidget
{
    Q_OBJECT
public:
    explicit MRKOMessageView(QWidget *parent = nullptr);

    [[nodiscard]] QLabel *messageLabel() const { return m_messageLabel; }
    void setMessageLabel(QLabel *label) { m_messageLabel = label; }
    [[nodiscard]] QPushButton *cancelButton() const { return m_cancelButton; }
    void setCancelButton(QPushButton *button) { m_cancelButton = button; }
    [[nodiscard]] QPushButton *okButton() const { return m_okButton; }
    [[nodiscard]] QProgressBar *progress() const { return m_progress; }
    void setProgress(QProgressBar *progress) { m_progress = progress; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_messageLabel = nullptr;      // child
    QPushButton *m_cancelButton = nullptr; // child
    QPushButton *m_okButton = nullptr;     // child
    QProgressBar *m_progress = nullptr;    // child
};
