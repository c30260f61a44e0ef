#pragma once

#include "platform/file_dialogs.h"

class QtFileDialogs : public FileDialogs
{
public:
    QString openFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialDir) override;
    QString saveFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialName, const QString& defaultSuffix) override;
    QString openPicture(QWidget* owner, const QString& caption, const QString& filter) override;
    QStringList chooseFolders(QWidget* owner, const QString& caption) override;
};
