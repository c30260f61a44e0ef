#pragma once

#include <QList>
#include <QString>

class QWidget;

// Answer codes of message boxes, as the rest of the program compares them.
enum MessageAnswer : int { IdOk = 1, IdCancel = 2, IdYes = 6, IdNo = 7 };

// Every message box of the program goes through here, so tests can answer them.
class MessageService
{
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Warning, Error, Question };

    virtual ~MessageService() = default;
    // The program's own message form: picture, text, one acknowledge button. Returns when closed.
    virtual void programMessage(QWidget* owner, const QString& text, const QString& caption) = 0;
    // A system message box; returns one of MessageAnswer.
    virtual int systemMessage(
        QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon)
        = 0;
};

// Records every call and answers from a script; never shows anything.
class FakeMessageService : public MessageService
{
public:
    struct Call {
        bool program = false; // the program's own form (true) or a system box
        QWidget* owner = nullptr;
        QString text;
        QString caption;
        Buttons buttons = Buttons::Ok;
        Icon icon = Icon::None;
    };

    void programMessage(QWidget* owner, const QString& text, const QString& caption) override;
    int systemMessage(QWidget* owner, const QString& text, const QString& caption, Buttons buttons,
        Icon icon) override;

    // Answers given to system boxes in order; when the script is empty, defaultAnswer.
    QList<int> answers;
    int defaultAnswer = IdOk;
    QList<Call> calls;
};
