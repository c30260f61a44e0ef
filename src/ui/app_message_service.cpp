#include "ui/app_message_service.h"

#include "ui/puntero.h"

#include <QLabel>

void AppMessageService::programMessage(QWidget* owner, const QString& text, const QString& caption)
{
    TFPuntero form(owner);
    form.Label1->setText(text);
    form.setWindowTitle(caption);
    form.exec();
}
