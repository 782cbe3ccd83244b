// A presentation program of another process for the slide tests: a main window that turns its slides on the arrow keys,
// and a dialog of its own ("Open...") that takes the keyboard while it shows. It prints, one line each, flushed:
//   main 0x<window>           once the main window shows
//   dialog 0x<window>         once the dialog shows
//   dialog gone               once the dialog went (closed and destroyed)
//   key main|dialog <name>    for every key but the modifiers pressed in that window ("Right", "Left")
// and reads commands from its standard input, one a line: "dialog" shows the dialog, "close" closes it.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QSocketNotifier>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString hex(const QWidget &window)
{
    return QStringLiteral("0x%1").arg(window.winId(), 0, 16);
}

bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_AltGr:
        return true;
    default:
        return false;
    }
}

/// Prints the keys that reach its two windows, wherever the focus lies inside them, and each window as it first shows.
class KeyTeller final : public QObject
{
public:
    QPointer<QWidget> main;
    QPointer<QWidget> dialog;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        const QString name = window == main     ? QStringLiteral("main")
                             : window == dialog ? QStringLiteral("dialog")
                                                : QString();
        if (name.isEmpty())
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (!isModifier(key))
                say(QStringLiteral("key %1 %2").arg(name, QKeySequence(key).toString()));
            return true; // once, not again for each widget it would pass up to
        }
        if (event->type() == QEvent::Show && watched == window && !m_shown.contains(window)) {
            m_shown.append(window);
            say(QStringLiteral("%1 %2").arg(name, hex(*window)));
        }
        return false;
    }

private:
    QList<const QWidget *> m_shown;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    KeyTeller teller;
    app.installEventFilter(&teller);
    QWidget main;
    main.setWindowTitle(QStringLiteral("Presentation"));
    main.setGeometry(200, 150, 700, 450);
    teller.main = &main;
    main.show();

    QPointer<QDialog> dialog;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    std::string line;
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        char c = 0;
        if (::read(STDIN_FILENO, &c, 1) != 1) {
            commands.setEnabled(false); // the test went
            return;
        }
        if (c != '\n') {
            line += c;
            return;
        }
        const std::string command = std::exchange(line, std::string());
        if (command == "dialog" && !dialog) {
            dialog = new QDialog(&main);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->setWindowTitle(QStringLiteral("Open"));
            dialog->setModal(true);
            auto *layout = new QVBoxLayout(dialog);
            layout->addWidget(new QLineEdit(dialog));
            teller.dialog = dialog;
            QObject::connect(dialog, &QObject::destroyed, [] { say(QStringLiteral("dialog gone")); });
            dialog->setGeometry(300, 250, 300, 120);
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        } else if (command == "close" && dialog) {
            dialog->close();
        }
    });
    return app.exec();
}
