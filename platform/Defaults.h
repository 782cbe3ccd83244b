#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

/// The settings store: registered defaults (in memory, set at every launch) over persistent values (a binary
/// property list written atomically on synchronize). Values keep their property-list kind: qint64, double, bool,
/// QString, QByteArray, QDateTime, QVariantList and QVariantMap. Typed reads never fail: a missing key reads
/// 0, false or empty, and an integer read of a non-finite or out-of-range real reads 0.
class Defaults
{
public:
    /// The program's store at $XDG_CONFIG_HOME/com.Inkora.Inkora/com.Inkora.Inkora.plist.
    static Defaults &standard();
    /// Takes the standard store to the file of today's $XDG_CONFIG_HOME, read at its next use, without registered
    /// defaults, dropping what was not written, as a new process finds it; for test fixtures.
    static void resetStandard();
    /// A store over the given file; loads it at once (a damaged file is moved aside with one log line).
    explicit Defaults(const QString &filePath);
    ~Defaults();
    Defaults(const Defaults &) = delete;
    Defaults &operator=(const Defaults &) = delete;

    [[nodiscard]] QString filePath() const;

    /// Adds to the registered domain; a float value is kept as the double it widens to.
    void registerDefaults(const QVariantMap &values);
    [[nodiscard]] QVariantMap registeredDefaults() const;

    /// Persistent value, else registered value, else an invalid QVariant.
    [[nodiscard]] QVariant objectForKey(const QString &key) const;
    [[nodiscard]] qint64 integerForKey(const QString &key) const;
    [[nodiscard]] double doubleForKey(const QString &key) const;
    [[nodiscard]] float floatForKey(const QString &key) const;
    [[nodiscard]] bool boolForKey(const QString &key) const;
    [[nodiscard]] QString stringForKey(const QString &key) const;
    [[nodiscard]] QByteArray dataForKey(const QString &key) const;
    [[nodiscard]] QVariantList arrayForKey(const QString &key) const;
    [[nodiscard]] QVariantMap dictionaryForKey(const QString &key) const;

    /// Sets a persistent value; an invalid QVariant removes the key.
    void setObject(const QVariant &value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setDouble(double value, const QString &key);
    void setFloat(float value, const QString &key);
    void setBool(bool value, const QString &key);
    void removeObjectForKey(const QString &key);

    /// The persistent domain alone, and merged over the registered one.
    [[nodiscard]] QVariantMap persistentDomain() const;
    [[nodiscard]] QVariantMap dictionaryRepresentation() const;

    /// Writes the persistent domain when it changed (temporary file and rename). On the thread of a running
    /// application the write waits 0.1 s, so a burst of changes (a dragged slider, a preset load) writes the file
    /// once, and it is left to the system to force to the disk; elsewhere it writes at once, forced. False only when
    /// a write made here fails (with a log line); a failed later write is logged and its changes kept.
    bool synchronize();
    /// Writes a pending change at once and forces the file to the disk: before another process reads the file, and
    /// at quit. The store does it when it goes. False on failure, with a log line.
    bool flush();
    /// Why the last write failed, as the user may be told it; empty once a write succeeded.
    [[nodiscard]] QString lastWriteError() const;
    /// Called, with the store unlocked, on the thread of each write that fails: a scheduled one on the main thread.
    void setWriteFailureHandler(std::function<void(const QString &error)> handler);
    /// Whether a synchronize waits for its write.
    [[nodiscard]] bool hasScheduledWrite() const;
    /// Reads the file again, dropping unsaved changes.
    void reload();

    /// A settings file that could not be read: what was wrong and where the file was moved (empty when it could not
    /// be moved and stays where it was).
    struct LoadDamage
    {
        QString problem;
        QString movedTo;
        bool fileUnreadable = false; // the file itself could not be read; else what it holds did not parse
    };
    /// What the last load of the file found, once; none when it read well or there was no file.
    [[nodiscard]] std::optional<LoadDamage> takeLoadDamage();

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
