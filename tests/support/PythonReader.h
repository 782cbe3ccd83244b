#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// What a Python script printed about a file, a line each; `error` says why it did not run to the end.
struct PythonResult
{
    bool ok = false;
    QStringList lines;
    QString error;
};

/// Writes `data` to `path` and runs the Python 3 `script` with that path as its one argument: the way the tests check
/// our files with a reader that is not ours.
[[nodiscard]] PythonResult runPythonOnData(const QByteArray &data, const QString &path, const QString &script);

/// The integer the program's settings file (under $XDG_CONFIG_HOME) stores at `key`, as Python's plistlib reads it:
/// -1 where the file has no such key, -2 where it does not read.
[[nodiscard]] qint64 storedInteger(const char *key);
