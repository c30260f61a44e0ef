#pragma once

#include "platform/message_service.h"

// QMessageBox for both kinds; the application replaces programMessage with its own form.
class QtMessageService : public MessageService
{
public:
    void programMessage(QWidget* owner, const QString& text, const QString& caption) override;
    int systemMessage(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
        Icon icon) override;
};
