#include "bench_project.h"

#include "labels/label_text.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "platform/compat.h"
#include "project/project_label.h"
#include "project/project_reader.h"
#include "project/project_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>

#include <cmath>

namespace
{

const ScreenScale kEscala { 1920, 508, 1920, 508 };
constexpr int kItems = 10000;
constexpr int kImagenes = 100;

// A 300 dpi A4 scan of a photograph: smooth colour fields with fine grain, so it compresses as
// a photograph does (not as a flat colour).
QImage fondoFotografico()
{
    QImage img(2480, 3508, QImage::Format_RGB32);
    QRandomGenerator azar(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double u = x / 2480.0;
            const double v = y / 3508.0;
            const int ruido = int(azar.bounded(24u)) - 12;
            const int r = int(170 + 60 * std::sin(6.0 * u + 2.0 * v)) + ruido;
            const int g = int(180 + 50 * std::cos(4.0 * v - 3.0 * u)) + ruido;
            const int b = int(200 + 40 * std::sin(9.0 * u * v + 1.0)) + ruido;
            fila[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

QImage retrato(int i)
{
    QImage img(320, 240, QImage::Format_RGB32);
    const QColor a = QColor::fromHsv((i * 37) % 360, 160, 230);
    const QColor b = QColor::fromHsv((i * 37 + 140) % 360, 200, 120);
    QPainter p(&img);
    QLinearGradient degradado(0, 0, 320, 240);
    degradado.setColorAt(0, a);
    degradado.setColorAt(1, b);
    p.fillRect(img.rect(), degradado);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(96);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QString::number(i + 1));
    p.end();
    return img;
}

QString item(int i)
{
    static const char* const nombres[] = { "Ana", "Bruno", "Carmen", "Diego", "Elena", "Fabio",
        "Gloria", "Héctor", "Inés", "Jorge", "Lucía", "Mateo" };
    static const char* const apellidos[] = { "García", "Martínez", "López", "Sánchez", "Pérez",
        "Gómez", "Fernández", "Díaz", "Álvarez", "Romero", "Navarro" };
    return QStringLiteral("%1 %2 · row %3 seat %4")
        .arg(QString::fromUtf8(nombres[i % 12]), QString::fromUtf8(apellidos[(i / 12) % 11]))
        .arg(i / 40 + 1)
        .arg(i % 40 + 1);
}

ProjectLabel etiqueta(
    int32_t tipo, QPoint lugar, const QString& fuente, int puntos, bool negrita, uint32_t color)
{
    ProjectLabel l;
    l.data.Type = tipo;
    l.Left = lugar.x();
    l.Top = lugar.y();
    l.fontName = fuente;
    l.fontSize = puntos;
    l.fontStyle.bold = negrita;
    l.fontColor = color;
    return l;
}

ProjectLabel numero(int32_t numeracion, QPoint lugar, const QString& fuente, int puntos,
    uint32_t color, const QString& previo = {})
{
    ProjectLabel l = etiqueta(LabelNumero, lugar, fuente, puntos, true, color);
    l.data.Numeracion = numeracion;
    l.data.Desde = 1;
    l.data.Hasta = 1000000;
    l.data.Incremento = 1;
    l.data.Digitos = 6;
    l.data.TextoPrevio = previo;
    return l;
}

bool esTexto(const LabelData& d)
{
    return d.Type == LabelNumero || d.Type == LabelTexto;
}

} // namespace

ProyectoBanco ProyectoBanco::crea(const QString& carpeta)
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Bench");
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = kItems;
    doc.escala = kEscala;

    const QString pathFondo = carpeta + QStringLiteral("/background.jpg");
    fondoFotografico().save(pathFondo, "JPEG", 90);
    doc.archivoImagen = pathFondo;
    doc.ImprimirImagen = true;
    doc.img_Width = kEscala.mmToPxX(210);
    doc.img_Height = kEscala.mmToPxY(297);
    doc.ajuste_predeterminado = ajusteAnchoPagina;

    doc.labels << numero(NumeracionArabiga, { 60, 60 }, QStringLiteral("DejaVu Sans"), 28,
        0x00204080, QStringLiteral("No. "));
    doc.labels << numero(
        NumeracionRomana, { 60, 140 }, QStringLiteral("Liberation Serif"), 22, 0x00000080);
    doc.labels << numero(
        NumeracionChina, { 60, 200 }, QStringLiteral("Noto Sans CJK SC"), 24, 0x00303030);
    ProjectLabel lista
        = etiqueta(LabelTexto, { 60, 280 }, QStringLiteral("Liberation Sans"), 18, false, 0);
    for (int i = 0; i < kItems; ++i)
        lista.data.vData << item(i);
    doc.labels << lista;
    ProjectLabel imagenes = etiqueta(LabelImagen, { 420, 560 }, {}, 0, false, 0);
    imagenes.Width = 300;
    imagenes.Height = 225;
    imagenes.data.imagenEnBlanco = false;
    QStringList distintas;
    for (int i = 0; i < kImagenes; ++i) {
        const QString path
            = carpeta + QStringLiteral("/picture%1.jpg").arg(i + 1, 3, 10, QChar(u'0'));
        retrato(i).save(path, "JPEG", 90);
        distintas << path;
    }
    for (int i = 0; i < kItems; ++i)
        imagenes.data.vData << distintas[i % kImagenes];
    doc.labels << imagenes;

    // Number and text labels are as wide as their first text on the screen.
    const QImage sonda(1, 1, QImage::Format_ARGB32_Premultiplied);
    for (ProjectLabel& l : doc.labels) {
        if (!esTexto(l.data))
            continue;
        const QString texto = l.data.Type == LabelNumero ? textoNumero(l.data, l.data.Desde)
                                                         : l.data.vData.value(0);
        l.data.Texto = texto;
        l.Width = mideTextoEtiqueta(texto, fuenteDeProyecto(l).fuente, &sonda).width();
    }

    const QString pathProyecto = carpeta + QStringLiteral("/bench.tlq");
    saveProjectFile(pathProyecto, doc);
    QFile archivo(pathProyecto);
    archivo.open(QIODevice::ReadOnly);
    ProjectDocument inicio;
    inicio.ajuste_predeterminado = ajusteAnchoPagina;
    const ProjectReadResult leido = readProjectBytes(archivo.readAll(), inicio, kEscala);
    if (leido.failed)
        qFatal("the bench project did not read back: %s", qPrintable(leido.error));

    ProyectoBanco p;
    p.documento = leido.document;
    p.fondo = cargaImagenArchivo(p.documento.archivoImagen);
    for (const ProjectLabel& l : p.documento.labels)
        if (l.data.Type == LabelImagen)
            p.imagenDePagina = l.data.vData;
    return p;
}

Bordes ProyectoBanco::bordesFondo() const
{
    return Bordes { documento.borde_left, documento.borde_top, documento.borde_right,
        documento.borde_bottom };
}

QStringList ProyectoBanco::textosDePagina(int32_t p) const
{
    QStringList textos;
    for (const ProjectLabel& l : documento.labels) {
        const LabelData& d = l.data;
        if (d.Type == LabelNumero)
            textos << textoNumero(d, d.Desde + int64_t(p - 1) * d.Incremento);
        else if (d.Type == LabelTexto)
            textos << d.TextoPrevio + d.vData.value(std::min<qsizetype>(p, d.vData.size()) - 1)
                    + d.TextoSig;
    }
    return textos;
}

std::vector<QStringList> ProyectoBanco::textosDePaginas(int32_t n) const
{
    std::vector<QStringList> v;
    v.reserve(size_t(n));
    for (int32_t p = 1; p <= n; ++p)
        v.push_back(textosDePagina(p));
    return v;
}

int ProyectoBanco::imagenesDistintas(int32_t n) const
{
    QSet<QString> vistas;
    for (int32_t p = 0; p < n && !imagenDePagina.isEmpty(); ++p)
        vistas.insert(imagenDePagina[std::min<qsizetype>(p, imagenDePagina.size() - 1)]);
    return int(vistas.size());
}

void ContextoProyecto::procesaEventos()
{
    if (m_cadencia.toca())
        QCoreApplication::processEvents();
}
