#pragma once

#include "platform/dialogs/qt_message_service.h"

// The real message service of the program: its own message form for program messages, system
// boxes for questions.
class AppMessageService : public QtMessageService
{
public:
    void programMessage(QWidget* owner, const QString& text, const QString& caption) override;
};
