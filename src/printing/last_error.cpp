#include "printing/last_error.h"

#include <cerrno>
#include <cstring>

QString lastErrorText()
{
    const int code = errno;
    if (code == 0)
        return {};
    const QString text = QString::fromLocal8Bit(std::strerror(code)).trimmed();
    return text.isEmpty() ? QStringLiteral("Error") : text;
}
