#pragma once

#include "images/bordes.h"
#include "printing/cadencia_progreso.h"
#include "printing/contexto_documento.h"
#include "printing/print_run.h"
#include "printing/sheet_drawing.h"
#include "project/project_document.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The benchmark's project: an A4 sheet with a photo-like 300 dpi background, a Hindu-Arabic
// number, a Roman number turned by 90 degrees, a Chinese number, a list of 10,000 texts and a
// list of pictures that cycles through 100 distinct ones. Made in a folder by the benchmark,
// saved as a project file and read back, so the labels are the program's own model of it.
//
// The photo project is the same sheet with a photo in the picture label on every sheet, a
// different one each (as badges or ID cards), over a background that is a PDF document.
struct ProyectoBanco {
    // Writes the pictures and the project file into carpeta and reads the project back.
    static ProyectoBanco crea(const QString& carpeta);
    // Writes the photo project into carpeta, its picture list being fotos, and reads it back.
    static ProyectoBanco creaFotos(const QString& carpeta, const QStringList& fotos);
    // Writes the scripts project into carpeta and reads it back: an A4 sheet of text labels alone
    // in scripts shaped in context (see creaEscrituras in bench_project.cpp), no picture.
    static ProyectoBanco creaEscrituras(const QString& carpeta);
    // Reads back the project that crea, creaFotos or creaEscrituras wrote into carpeta.
    static ProyectoBanco abre(const QString& carpeta);
    // The paths of n distinct 3000 x 2000 JPEG photos in carpeta, made there by as many threads
    // as hilos when they are not there yet (the same photo for the same number every time).
    static QStringList fotos(const QString& carpeta, int n, int hilos);

    ProjectDocument documento; // as read back from the project file
    QImage fondo; // the background, loaded as the program loads pictures (none: null)
    QStringList imagenDePagina; // the picture file of each sheet; later sheets take the last

    Bordes bordesFondo() const;
    // The texts the number and text labels show on sheet p (from 1), in label order.
    QStringList textosDePagina(int32_t p) const;
    // textosDePagina of sheets 1 to n.
    std::vector<QStringList> textosDePaginas(int32_t n) const;
    // Distinct pictures on sheets 1 to n.
    int imagenesDistintas(int32_t n) const;
};

// The program's run over a project document's labels (ContextoDocumento), with events handled
// at most twenty times a second, as the window handles them; progress is not shown.
class ContextoProyecto : public ContextoDocumento
{
public:
    explicit ContextoProyecto(const ProjectDocument& documento)
        : ContextoDocumento(documento)
    {
    }
    void progreso(const QString& texto) override { m_progreso = texto; }
    void procesaEventos() override;

private:
    QString m_progreso;
    CadenciaProgreso m_cadencia;
};
