#pragma once

#include <QApplication>
#include <QIcon>

#include <functional>

// The application object: its notify() is the last handler for an exception that escapes an event
// handler, and shows it in a message box like a desktop framework's default error display.
class TalliveroApplication : public QApplication
{
    Q_OBJECT
public:
    TalliveroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The application's title shown by the desktop.
QString applicationTitle();

// The program's icon (the drawing the install gives the desktop), drawn at the sizes title bars,
// task bars and window switchers ask for. Every window of the application object shows it.
QIcon applicationIcon();

// Shows the message of the exception being handled (call only inside a catch block): a standard
// exception's what(), an Exception's message, an empty text for anything else.
void showCurrentException();

// Runs body; an exception that escapes it is shown and gives exit code 1.
int runProtected(const std::function<int()>& body);

// Runs work once, from the event loop, after the first paint of any widget of the application
// object (when that paint is over): for start-up work the first paint does not need. Work still
// waiting when the application object goes is not run.
void runAfterFirstPaint(std::function<void()> work);
