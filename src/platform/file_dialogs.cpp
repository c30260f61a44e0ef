#include "platform/file_dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

// Wildcard patterns as a description may end with them: "Tallivero File (*.tlq)".
const QRegularExpression& trailingPatterns()
{
    static const QRegularExpression re(QStringLiteral("^(.*\\S)\\s*\\(([^()]*[*?][^()]*)\\)\\s*$"));
    return re;
}

} // namespace

QString qtFileFilter(const QString& storedFilter)
{
    const QStringList parts = storedFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        QStringList given;
        // A description that already shows its patterns keeps them, and shows them once.
        if (const QRegularExpressionMatch m = trailingPatterns().match(description); m.hasMatch()) {
            description = m.captured(1);
            given = m.captured(2).split(
                QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
        }
        given += parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // Qt's chooser matches patterns in either case, so "*.tlq" and "*.TLQ" are one pattern.
        QStringList patterns;
        for (const QString& pattern : std::as_const(given)) {
            const QString trimmed = pattern.trimmed();
            if (!trimmed.isEmpty() && !patterns.contains(trimmed, Qt::CaseInsensitive))
                patterns << trimmed;
        }
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

QString FakeFileDialogs::next()
{
    return paths.isEmpty() ? QString() : paths.takeFirst();
}

QString FakeFileDialogs::openFile(
    QWidget*, const QString& caption, const QString& filter, const QString& initialDir)
{
    calls.append({ QStringLiteral("open"), caption, filter, initialDir });
    return next();
}

QString FakeFileDialogs::saveFile(QWidget*, const QString& caption, const QString& filter,
    const QString& initialName, const QString&)
{
    calls.append({ QStringLiteral("save"), caption, filter, initialName });
    return next();
}

QString FakeFileDialogs::openPicture(QWidget*, const QString& caption, const QString& filter)
{
    calls.append({ QStringLiteral("picture"), caption, filter, QString() });
    return next();
}

QStringList FakeFileDialogs::chooseFolders(QWidget*, const QString& caption)
{
    calls.append({ QStringLiteral("folders"), caption, QString(), QString() });
    return folders.isEmpty() ? QStringList() : folders.takeFirst();
}

QString startingFolder(const QString& given, const QString& last, const QString& documents)
{
    if (!given.isEmpty())
        return given;
    for (const QString& folder : { last, documents }) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return folder;
    }
    return QDir::homePath();
}
