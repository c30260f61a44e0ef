#pragma once

#include <QString>

// The system's text for the calling thread's last error (errno), trimmed; empty when there is
// none. Failure messages of the printing code end with it.
QString lastErrorText();
