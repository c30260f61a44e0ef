#pragma once

#include "platform/file_dialogs.h"

// Each chooser starts in the folder of the file or folder last chosen through this service, or in
// the user's documents folder (startingFolder).
class QtFileDialogs : public FileDialogs
{
public:
    QString openFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialDir) override;
    QString saveFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialName, const QString& defaultSuffix) override;
    QString openPicture(QWidget* owner, const QString& caption, const QString& filter) override;
    QStringList chooseFolders(QWidget* owner, const QString& caption) override;

private:
    QString start(const QString& given = {}) const;
    QString m_last; // the folder of the last choice; empty before the first
};
