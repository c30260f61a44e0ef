#include "platform/message_service.h"

void FakeMessageService::programMessage(QWidget* owner, const QString& text, const QString& caption)
{
    calls.append({ true, owner, text, caption, Buttons::Ok, Icon::None });
}

int FakeMessageService::systemMessage(
    QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    calls.append({ false, owner, text, caption, buttons, icon });
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}
