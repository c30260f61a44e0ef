#pragma once

#include "app/string_tables.h"

#include <QString>

// The text in the interface's language as it is at the call: spanish or english, both UTF-8.
inline QString bilingual(const char* spanish, const char* english)
{
    return QString::fromUtf8(idiomaCastellano ? spanish : english);
}
