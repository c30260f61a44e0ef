/*
 * Fills an ExeVersion from the build's version constants and the running executable's path, and
 * formats its four parts as dotted text; a default ExeVersion formats as zeros.
 */
#include "platform/version.h"

#include "tallivero_version.h"

#include <QCoreApplication>

void getExeVersion(ExeVersion& version)
{
    version.handle = 0;
    // Without a QCoreApplication instance, Qt is not asked and the path stays empty.
    version.fileName
        = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // Each part is an unsigned 16-bit number, as a version resource holds it.
    version.major = TALLIVERO_VERSION_MAJOR & 0xFFFF;
    version.minor = TALLIVERO_VERSION_MINOR & 0xFFFF;
    version.release = TALLIVERO_VERSION_PATCH & 0xFFFF;
    version.build = TALLIVERO_VERSION_TWEAK & 0xFFFF;
}

QString versionToString(const ExeVersion& version)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.major)
        .arg(version.minor)
        .arg(version.release)
        .arg(version.build);
}
