#pragma once

#include <QWidget>

class QKeyEvent;

/// Our own window, which counts the keys that reach it.
class KeyCounter final : public QWidget
{
public:
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
