#include "app/settings.h"

#include "platform/durable_file.h"
#include "platform/platform.h"
#include "platform/system_info.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace
{
const QString kRelativeFolder = QStringLiteral("Brantovix/Tallivero");
const QString kFileName = QStringLiteral("pref.ini");
const QByteArray kKey = "lang=";
} // namespace

QString getLocalAppDataPath()
{
    return platform::system().appDataPath();
}

QString settingsFilePath()
{
    const QString base = getLocalAppDataPath();
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(kRelativeFolder + QLatin1Char('/') + kFileName);
}

int hablaCastellano()
{
    const QString path = settingsFilePath();
    if (path.isEmpty() || !QFile::exists(path))
        return 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype at = line.indexOf(kKey);
        if (at < 0)
            continue;
        bool ok = false;
        const int code = line.mid(at + kKey.size()).toInt(&ok, 10);
        return ok ? code : 0;
    }
    return 0;
}

void guardaIdioma(int code)
{
    const QString base = getLocalAppDataPath();
    if (base.isEmpty())
        return;
    const QString folder = QDir(base).filePath(kRelativeFolder);
    QDir().mkpath(folder);
    // Replaced whole or not at all: on a full disk the old choice stays.
    writeFileDurably(QDir(folder).filePath(kFileName), kKey + QByteArray::number(code) + '\n');
}

bool isSpanishLocaleName(const QString& localeName)
{
    QString language = localeName;
    const qsizetype end = language.indexOf(QRegularExpression(QStringLiteral("[_.@-]")));
    if (end >= 0)
        language.truncate(end);
    language = language.toLower();
    for (const char* tag : { "es", "ca", "an", "gl", "eu" }) {
        if (language == QLatin1String(tag))
            return true;
    }
    return false;
}

bool localeCastellano()
{
    return isSpanishLocaleName(platform::system().localeName());
}

bool decideIdiomaCastellano()
{
    switch (hablaCastellano()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return localeCastellano();
    }
}
