/*
 * Shows each program message modally in a TFPuntero form over owner.
 */
#include "ui/app_message_service.h"

#include "ui/puntero.h"

#include <QLabel>

void AppMessageService::programMessage(QWidget* owner, const QString& text, const QString& caption)
{
    TFPuntero form(owner);
    form.muestra(text, caption);
    form.exec();
}
