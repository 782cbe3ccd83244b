#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

/// What a program shows in its widgets, read as a screen reader reads it: an accessibility bus (at-spi-bus-launcher
/// and the registry it activates) serves the test's private session bus, and the program, started with
/// `programEnvironment`, publishes its widgets there.
class AccessibleTexts
{
public:
    explicit AccessibleTexts(const QString &sessionBusAddress);
    ~AccessibleTexts();
    AccessibleTexts(const AccessibleTexts &) = delete;
    AccessibleTexts &operator=(const AccessibleTexts &) = delete;

    [[nodiscard]] bool isRunning() const { return m_bus.isConnected(); }
    /// Turns accessibility on in a program that will run on the session bus.
    static void prepareProgramEnvironment(QProcessEnvironment &environment);
    /// The names and descriptions of every object of the process that is showing, in tree order; empty while the
    /// process has not published itself.
    [[nodiscard]] QStringList showingTexts(qint64 pid);
    /// Whether one of the showing texts contains `part`.
    [[nodiscard]] bool shows(qint64 pid, const QString &part);
    /// Presses the showing push button of the process named `title` as a screen reader's user would, whichever window
    /// has the keyboard; false when there is none.
    bool press(qint64 pid, const QString &title);

private:
    /// Called with the service, the path and the name of each showing object.
    using Visit = std::function<void(const QString &service, const QString &path, const QString &name)>;
    /// Collects the texts of every showing object of the process, in tree order, calling `visit` with each.
    void walk(qint64 pid, QStringList &texts, const Visit &visit);
    void collect(const QString &service, const QString &path, QStringList &texts, const Visit &visit, int depth);
    QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method,
                      const QVariantList &arguments = {});

    QProcess m_launcher;
    QString m_name;
    QDBusConnection m_bus{QString()};
};
