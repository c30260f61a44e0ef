#pragma once

#include "platform/message_service.h"

#include <QByteArray>
#include <QString>

#include <variant>

struct ScreenScale;

// Why a project file cannot be opened, as the window tells the user.
struct FalloApertura {
    QString texto;
    QString titulo;
    MessageService::Icon icono = MessageService::Icon::None;
};

// A project file read for opening: its bytes, checked whole (a regular file within the size
// bound that the reader takes as a project), or why it cannot be opened.
using LecturaProyecto = std::variant<QByteArray, FalloApertura>;

// Reads and checks the project file at path; changes nothing of the window. escala is the
// window's screen scale.
LecturaProyecto leerProyecto(const QString& path, const ScreenScale& escala);
