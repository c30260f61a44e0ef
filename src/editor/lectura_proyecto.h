#pragma once

#include "platform/message_service.h"
#include "project/project_reader.h"

#include <QString>

#include <variant>

struct DocumentScale;

// Why a project file cannot be opened, as the window tells the user.
struct FalloApertura {
    QString texto;
    QString titulo;
    MessageService::Icon icono = MessageService::Icon::None;
};

// A project file read for opening, once: what the reader made of it (a regular file within the
// size bound that the reader takes as a project; a read error leaves what came before it), or
// why it cannot be opened. The document starts from ProjectDocument's defaults; keysRead tells
// which file-level values the file gave, and the window keeps the new empty project's value for
// the rest.
using LecturaProyecto = std::variant<ProjectReadResult, FalloApertura>;

// Reads and checks the project file at path; changes nothing of the window. escala is the
// window's screen scale.
LecturaProyecto leerProyecto(const QString& path, const DocumentScale& escala);
