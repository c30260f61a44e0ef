#include "platform/dialogs/qt_file_dialogs.h"

#include <QAbstractItemView>
#include <QFileDialog>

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
