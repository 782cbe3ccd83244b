/*
 * Fills a buffer whose byte i is i * 31 mod 251 (i = 9 gives 28), writes it to path, returns it,
 * or empty on failure.
 */
#include "tests/support/UsersFile.h"

#include <QFile>

QByteArray writeUsersFile(const QString &path, qsizetype bytes)
{
    QByteArray contents(bytes, '\0');
    for (qsizetype i = 0; i < contents.size(); ++i)
        contents[i] = char(i * 31 % 251);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.flush())
        return {};
    return contents;
}
