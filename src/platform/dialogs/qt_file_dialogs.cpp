/*
 * Provides file and folder choosers built on QFileDialog, each opening where startingFolder places
 * it from a given folder, the last chosen folder and the documents location. Each accepted choice
 * stores the chosen item's parent folder in m_last, so the next chooser starts there. A cancel
 * leaves m_last unchanged and returns an empty result.
 */
#include "platform/dialogs/qt_file_dialogs.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString QtFileDialogs::start(const QString& given) const
{
    return startingFolder(
        given, m_last, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString QtFileDialogs::openFile(
    QWidget* owner, const QString& caption, const QString& filter, const QString& initialDir)
{
    QFileDialog dialog(owner, caption, start(initialDir), qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
    // Cancelling, or accepting with nothing selected, returns an empty string and keeps m_last.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_last = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString QtFileDialogs::saveFile(QWidget* owner, const QString& caption, const QString& filter,
    const QString& initialName, const QString& defaultSuffix)
{
    // A bare name is offered in the starting folder; a path keeps its own folder.
    const bool bare = !initialName.contains(QLatin1Char('/'));
    // No folder is given here, so the start comes only from m_last or the documents location.
    QFileDialog dialog(owner, caption, start(), qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // For "report.txt" with a start of /home/u/Docs, the dialog offers /home/u/Docs/report.txt. An
    // empty name or a path is passed through as it is.
    dialog.selectFile(
        bare && !initialName.isEmpty() ? QDir(start()).filePath(initialName) : initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    m_last = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString QtFileDialogs::openPicture(QWidget* owner, const QString& caption, const QString& filter)
{
    // Passing an empty initialDir leaves the start to m_last or the documents location.
    return openFile(owner, caption, filter, QString());
}

QStringList QtFileDialogs::chooseFolders(QWidget* owner, const QString& caption)
{
    QFileDialog dialog(owner, caption, start());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // The portable dialog lets the user pick several folders at once, once its views allow more
    // than one selected row (in folder mode it makes them single-selection).
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // These views exist to be found only because the non-native dialog was chosen just above.
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() == QLatin1String("listView")
            || view->objectName() == QLatin1String("treeView"))
            view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (!chosen.isEmpty())
        m_last = QFileInfo(chosen.constFirst()).absolutePath();
    return chosen;
}
