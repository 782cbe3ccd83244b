/*
 * Hands files to python3 as an outside reader, and reads the program's settings back through
 * plistlib.
 */
#include "tests/support/PythonReader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

PythonResult runPythonOnData(const QByteArray &data, const QString &path, const QString &script)
{
    PythonResult result;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        result.error = QStringLiteral("cannot write %1").arg(path);
        return result;
    }
    // Closed before Python starts, so the data is flushed and the script reads all of it.
    file.close();
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // Importing the image libraries alone can take half a minute on a loaded machine.
    if (!python.waitForFinished(180000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        result.error = QString::fromUtf8(python.readAllStandardError());
        if (result.error.isEmpty())
            result.error = python.errorString();
        return result;
    }
    result.ok = true;
    // A script that prints nothing still gives one empty line, since split keeps empty parts.
    result.lines = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    return result;
}

qint64 storedInteger(const char *key)
{
    const QTemporaryDir scratch;
    // read.py only gives runPythonOnData a path to write; the script ignores it and opens the
    // settings file itself, and a failed run becomes -2.
    const PythonResult result =
        runPythonOnData(QByteArray(), scratch.filePath(QStringLiteral("read.py")),
                        QStringLiteral("import plistlib\n"
                                       "with open('%1/com.Inkora.Inkora/com.Inkora.Inkora.plist', 'rb') as f:\n"
                                       "    print(plistlib.load(f).get('%2', -1))\n")
                            .arg(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")), QLatin1String(key)));
    return result.ok && !result.lines.isEmpty() ? result.lines.first().toLongLong() : -2;
}
