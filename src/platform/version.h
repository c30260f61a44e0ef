#pragma once

#include <QString>

// The running program's version stamp, taken from the build's version constants.
struct ExeVersion {
    QString fileName; // full path of the running executable
    quint32 handle = 0;
    qint32 major = 0;
    qint32 minor = 0;
    qint32 release = 0;
    qint32 build = 0;
};

void getExeVersion(ExeVersion& version);
// "major.minor.release.build".
QString versionToString(const ExeVersion& version);
