#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// File and folder choosers. Filters are given in the stored "desc|pat;pat|..." form.
// An empty result (or list) means the user cancelled.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    virtual QString openFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialDir = {})
        = 0;
    // initialName may be a bare file name; defaultSuffix is added when the user types none.
    virtual QString saveFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialName, const QString& defaultSuffix)
        = 0;
    virtual QString openPicture(QWidget* owner, const QString& caption, const QString& filter) = 0;
    virtual QStringList chooseFolders(QWidget* owner, const QString& caption) = 0;
};

// Returns scripted paths in order (an empty path when the script runs out) and records each call.
class FakeFileDialogs : public FileDialogs
{
public:
    struct Call {
        QString kind; // "open", "save", "picture" or "folders"
        QString caption;
        QString filter;
        QString initial;
    };

    QString openFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialDir) override;
    QString saveFile(QWidget* owner, const QString& caption, const QString& filter,
        const QString& initialName, const QString& defaultSuffix) override;
    QString openPicture(QWidget* owner, const QString& caption, const QString& filter) override;
    QStringList chooseFolders(QWidget* owner, const QString& caption) override;

    QStringList paths;
    QList<QStringList> folders;
    QList<Call> calls;

private:
    QString next();
};

// The folder a chooser starts in: given (the caller's) when it names one, else last (the folder of
// the file or folder last chosen) while it exists, else documents (the user's documents folder)
// while it exists, else the home folder. Never the working folder, which for a program started
// from the desktop's menu is an accident.
QString startingFolder(const QString& given, const QString& last, const QString& documents);

// "desc|pat;pat|desc2|pat2" -> "desc (pat pat);;desc2 (pat2)". A description that already ends
// with its patterns in brackets ("File (*.tlq)|*.TLQ") shows them once; patterns that differ only
// in case are one pattern, since the chooser matches names in either case.
QString qtFileFilter(const QString& storedFilter);
