#include "platform/file_dialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>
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

bool fileMatchesFilter(const QString& fileName, const QString& storedFilter)
{
    const QStringList parts = storedFilter.split(QLatin1Char('|'));
    const QString name = QFileInfo(fileName).fileName();
    for (qsizetype i = 1; i < parts.size(); i += 2) {
        for (const QString& pattern : parts.at(i).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QRegularExpression re(
                QRegularExpression::wildcardToRegularExpression(pattern.trimmed()),
                QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch())
                return true;
        }
    }
    return false;
}

QString QtFileDialogs::openFile(
    QWidget* owner, const QString& caption, const QString& filter, const QString& initialDir)
{
    QFileDialog dialog(owner, caption, initialDir, qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogs::saveFile(QWidget* owner, const QString& caption, const QString& filter,
    const QString& initialName, const QString& defaultSuffix)
{
    QFileDialog dialog(owner, caption, QString(), qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString QtFileDialogs::openPicture(QWidget* owner, const QString& caption, const QString& filter)
{
    return openFile(owner, caption, filter, QString());
}

QStringList QtFileDialogs::chooseFolders(QWidget* owner, const QString& caption)
{
    QFileDialog dialog(owner, caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The portable dialog lets the user pick several folders at once, once its views allow more
    // than one selected row (in folder mode it makes them single-selection).
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QLatin1String("listView")
            || view->objectName() == QLatin1String("treeView"))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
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
