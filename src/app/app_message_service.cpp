#include "app/app_message_service.h"

#include "app/puntero.h"

#include <QLabel>

void AppMessageService::programMessage(QWidget* owner, const QString& text, const QString& caption)
{
    TFPuntero form(owner);
    form.Label1->setText(text);
    form.setWindowTitle(caption);
    form.exec();
}
