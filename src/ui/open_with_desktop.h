#pragma once

#include <QString>

#include <functional>

class QWidget;
struct OpenerFailure;

// Opens target (a path or a web address) with the program the desktop associates with it, and
// when nothing opens it (no opener could start, or the opener failed or did not answer in time)
// calls avisa with what the opener did in words for the user: empty when nothing started, else
// a sentence in the interface language. avisa runs at once or later from the event loop, and
// only while owner lives; the window is never blocked waiting for the opener. termina (when set)
// runs once, later and only while owner lives, when an opener was started and the wait for it is
// over (before avisa hears why it failed, if it did).
void abreConEscritorio(QWidget* owner, const QString& target,
    std::function<void(const QString& porque)> avisa, std::function<void()> termina = {});

// As above, telling the user through the message service which file or address could not be
// opened (textoNoSeAbrio), followed by what the opener did.
void abreConEscritorio(QWidget* owner, const QString& target);

// The message shown when target could not be opened, in the interface language.
QString textoNoSeAbrio(const QString& target);

// What the opener did, in the interface language ("xdg-open ended with exit status 3.").
QString textoFalloAbridor(const OpenerFailure& failure);
