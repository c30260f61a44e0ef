#pragma once

// Answering a modal dialog that a command is about to show. Before it shows, the command may
// handle the caller's events while it waits for the print service (its timers fire then), so a
// test looks for the dialog until it is up rather than at a fixed moment.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

// Calls answer with the active modal widget once it is a T; looks every 10 ms.
template<class T> void whenModal(std::function<void(T*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}
