#include "platform/system_info.h"

#include <QLocale>
#include <QStandardPaths>

QString QtSystemInfo::appDataPath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString QtSystemInfo::localeName() const
{
    // The same order the C library uses to pick the message language.
    for (const char* variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QLocale::system().name();
}
