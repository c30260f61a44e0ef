/*
 * Builds the benchmark's projects on disk and reads them back into a ProyectoBanco. crea,
 * creaFotos and creaEscrituras each assemble a ProjectDocument, with documentoBase giving the
 * first two their shared sheet and text labels, write any generated pictures or background into
 * carpeta, and end in guardaYAbre. guardaYAbre sizes the text labels, saves bench.tlq and calls
 * abre, so every built project is the reader's view of the saved file. fotos makes the photo files
 * on several threads from one shared scene, which has to exist before the threads start. The query
 * methods then derive each sheet's texts and the count of distinct pictures from the document read
 * back.
 */
#include "bench_project.h"

#include "labels/label_text.h"
#include "labels/rotated_text.h"
#include "labels/run_state.h"
#include "platform/compat.h"
#include "project/project_label.h"
#include "project/project_reader.h"
#include "project/project_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

// Used both as the document's scale when writing and as the scale passed to the reader in abre, so
// both sides of the round trip agree.
const DocumentScale kEscala { 1920, 508, 1920, 508 };
// The sheet count, and the length of both the text list and the picture list of the base project.
constexpr int kItems = 10000;
constexpr int kImagenes = 100;

// A 300 dpi A4 scan of a photograph: smooth colour fields with fine grain, so it compresses as
// a photograph does (not as a flat colour).
QImage fondoFotografico()
{
    QImage img(2480, 3508, QImage::Format_RGB32);
    // Fixed seed, so every run writes the same background.
    QRandomGenerator azar(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double u = x / 2480.0;
            const double v = y / 3508.0;
            // bounded(24u) gives 0 to 23, so the grain is -12 to 11, added alike to all three
            // channels.
            const int ruido = int(azar.bounded(24u)) - 12;
            const int r = int(170 + 60 * std::sin(6.0 * u + 2.0 * v)) + ruido;
            const int g = int(180 + 50 * std::cos(4.0 * v - 3.0 * u)) + ruido;
            const int b = int(200 + 40 * std::sin(9.0 * u * v + 1.0)) + ruido;
            fila[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return img;
}

// Picture i has hue (i * 37) % 360 and a second hue 140 further on; for i = 10 these are 10 and
// 150. It shows the number i + 1, so picture001 shows 1.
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

constexpr int kFotoAncho = 3000;
constexpr int kFotoAlto = 2000;

// What every photo shares: a scene of smooth light with the fine grain of a camera's sensor,
// made once.
const QImage& escenaFoto()
{
    // A function-local static, built on the first call only; later calls return the same image.
    static const QImage escena = [] {
        QImage img(kFotoAncho, kFotoAlto, QImage::Format_RGB32);
        // Per-column and per-row waves are computed once, so the pixel loop only looks them up.
        std::vector<double> ox(kFotoAncho);
        std::vector<double> oy(kFotoAlto);
        for (int x = 0; x < kFotoAncho; ++x)
            ox[size_t(x)] = std::sin(x / 310.0) + 0.4 * std::sin(x / 47.0);
        for (int y = 0; y < kFotoAlto; ++y)
            oy[size_t(y)] = std::cos(y / 260.0) + 0.3 * std::cos(y / 53.0);
        quint32 azar = 12345;
        for (int y = 0; y < kFotoAlto; ++y) {
            auto* fila = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < kFotoAncho; ++x) {
                // A linear congruential step from a fixed seed, so every run makes the same grain.
                azar = azar * 1664525u + 1013904223u;
                const int grano = int(azar >> 29) - 4; // -4 to 3
                const double a = ox[size_t(x)];
                const double b = oy[size_t(y)];
                fila[x] = qRgb(std::clamp(int(130 + 45 * a + 30 * b) + grano, 0, 255),
                    std::clamp(int(120 + 25 * a - 40 * b) + grano, 0, 255),
                    std::clamp(int(110 - 35 * a + 35 * b) + grano, 0, 255));
            }
        }
        return img;
    }();
    return escena;
}

// Photo i: the scene in a light of its own, with a figure and its number.
QImage foto(int i)
{
    // Each photo paints on its own copy, so the shared scene stays untouched while threads call
    // this.
    QImage img = escenaFoto().copy();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor::fromHsv((i * 47) % 360, 140, 220, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((i * 97) % 360, 90, 150));
    // Moves the figure 0 to 899 pixels right; for i = 7, 917 % 900 = 17.
    const int dx = (i * 131) % 900;
    p.drawEllipse(QRect(900 + dx, 300, 900, 1100));
    p.drawRoundedRect(QRect(700 + dx, 1250, 1300, 900), 300, 300);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(260);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(80, 60, 1400, 400), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    p.end();
    return img;
}

// Names repeat every 12 items and family names change every 12 over 11 of them, so 132
// combinations. For i = 41: Fabio Sánchez, row 2 seat 2.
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

// Only the given fields are set; the rest keep ProjectLabel's defaults.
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

// Counts from 1 by 1, so sheet p shows p, and Hasta lies well above kItems.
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

// Number and text labels are the ones guardaYAbre sizes.
bool esTexto(const LabelData& d)
{
    return d.Type == LabelNumero || d.Type == LabelTexto;
}

} // namespace

namespace
{

// The project's sheet with its text labels; the picture label and the background are added by
// whoever makes the project.
ProjectDocument documentoBase()
{
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Bench");
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.papermmx = 210;
    doc.papermmy = 297;
    // One sheet per text in the list label.
    doc.n_pliegos = kItems;
    doc.escala = kEscala;
    doc.ImprimirImagen = true;
    // The page's pixel size follows from A4 in millimetres through kEscala.
    doc.img_Width = kEscala.mmToPxX(210);
    doc.img_Height = kEscala.mmToPxY(297);
    doc.ajuste_predeterminado = ajusteAnchoPagina;

    doc.labels << numero(NumeracionArabiga, { 60, 60 }, QStringLiteral("DejaVu Sans"), 28,
        0x00204080, QStringLiteral("No. "));
    // Turned, as a label down the sheet's edge.
    ProjectLabel romano
        = numero(NumeracionRomana, { 20, 400 }, QStringLiteral("Liberation Serif"), 22, 0x00000080);
    // 900 is 90 degrees in tenths, as the header describes this label.
    romano.data.Inclinacion = 900;
    doc.labels << romano;
    doc.labels << numero(
        NumeracionChina, { 60, 200 }, QStringLiteral("Noto Sans CJK SC"), 24, 0x00303030);
    ProjectLabel lista
        = etiqueta(LabelTexto, { 60, 280 }, QStringLiteral("Liberation Sans"), 18, false, 0);
    for (int i = 0; i < kItems; ++i)
        lista.data.vData << item(i);
    doc.labels << lista;
    return doc;
}

// Sheet i takes paths[i % size]: with 100 paths and 10,000 sheets each picture appears 100 times;
// with as many paths as sheets each sheet has its own.
ProjectLabel etiquetaImagenes(const QStringList& paths, int pliegos)
{
    ProjectLabel imagenes = etiqueta(LabelImagen, { 420, 560 }, {}, 0, false, 0);
    imagenes.Width = 300;
    imagenes.Height = 225;
    imagenes.data.imagenEnBlanco = false;
    for (int i = 0; i < pliegos; ++i)
        imagenes.data.vData << paths[i % paths.size()];
    return imagenes;
}

// Sizes the text labels as the window does, saves the project into carpeta and reads it back.
ProyectoBanco guardaYAbre(ProjectDocument doc, const QString& carpeta)
{
    // Number and text labels are as wide as their first text on the screen.
    const QImage sonda(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Each label's width is measured on a 1 x 1 image as the paint device, from the text its first
    // sheet shows.
    for (ProjectLabel& l : doc.labels) {
        if (!esTexto(l.data))
            continue;
        // A number shows its Desde value; a text label shows its first entry, or an empty text
        // when the list is empty.
        const QString texto = l.data.Type == LabelNumero ? textoNumero(l.data, l.data.Desde)
                                                         : l.data.vData.value(0);
        l.data.Texto = texto;
        l.Width = mideTextoEtiqueta(texto, fuenteDeProyecto(l).fuente, &sonda).width();
    }
    // qFatal ends the process, so no project is returned from a failed save.
    if (!saveProjectFile(carpeta + QStringLiteral("/bench.tlq"), doc).isSaved())
        qFatal("the bench project could not be saved in %s", qPrintable(carpeta));
    return ProyectoBanco::abre(carpeta);
}

} // namespace

ProyectoBanco ProyectoBanco::crea(const QString& carpeta)
{
    ProjectDocument doc = documentoBase();
    const QString pathFondo = carpeta + QStringLiteral("/background.jpg");
    fondoFotografico().save(pathFondo, "JPEG", 90);
    doc.archivoImagen = pathFondo;
    QStringList distintas;
    for (int i = 0; i < kImagenes; ++i) {
        // Zero-padded to three digits: picture001 to picture100.
        const QString path
            = carpeta + QStringLiteral("/picture%1.jpg").arg(i + 1, 3, 10, QChar(u'0'));
        retrato(i).save(path, "JPEG", 90);
        distintas << path;
    }
    doc.labels << etiquetaImagenes(distintas, kItems);
    return guardaYAbre(doc, carpeta);
}

ProyectoBanco ProyectoBanco::creaFotos(const QString& carpeta, const QStringList& fotos)
{
    ProjectDocument doc = documentoBase();
    // A PDF page holding the scan, as a form designed elsewhere would come.
    const QString pathFondo = carpeta + QStringLiteral("/background.pdf");
    {
        // Scoped so the writer is destroyed and the PDF finished before abre loads it as the
        // background.
        QPdfWriter pdf(pathFondo);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF());
        // At 300 dpi with zero margins the 2480 x 3508 image fills the A4 page.
        pdf.setResolution(300);
        QPainter p(&pdf);
        p.drawImage(QRect(QPoint(), QSize(2480, 3508)), fondoFotografico());
        p.end();
    }
    doc.archivoImagen = pathFondo;
    // One entry per photo, so photo i goes on sheet i + 1.
    doc.labels << etiquetaImagenes(fotos, int(fotos.size()));
    return guardaYAbre(doc, carpeta);
}

namespace
{

// A text of the scripts project's Arabic list: a name, a family name and a place, of words
// written right to left alone (no digits), each sheet a text of its own.
QString itemArabe(int i)
{
    // Names cycle every 12, families every 132 and places every 660 items.
    static const char* const nombres[] = { "أحمد", "فاطمة", "محمد", "ليلى", "يوسف", "مريم", "عمر",
        "سلمى", "خالد", "نور", "طارق", "هدى" };
    static const char* const familias[] = { "العلي", "الحسن", "الخطيب", "المصري", "النجار",
        "الشامي", "القاسم", "البغدادي", "الحداد", "السيد", "الزين" };
    static const char* const lugares[]
        = { "القاعة الكبرى", "الشرفة", "الصف الأمامي", "الجناح الشرقي", "المنصة" };
    return QStringLiteral("%1 %2 — %3")
        .arg(QString::fromUtf8(nombres[i % 12]), QString::fromUtf8(familias[(i / 12) % 11]),
            QString::fromUtf8(lugares[(i / 132) % 5]));
}

} // namespace

ProyectoBanco ProyectoBanco::creaEscrituras(const QString& carpeta)
{
    // Every label a script shaped in context: an Arabic list (joined letters, right to left), a
    // Devanagari number (conjuncts, reordered vowel signs), a Thai number (stacked marks), a
    // Chinese and a Japanese formal number (Han), one of them turned down the sheet's edge.
    ProjectDocument doc;
    doc.PrinterName = QStringLiteral("Bench");
    doc.dmPaperSize = 9;
    doc.PaperSize = QStringLiteral("A4");
    doc.papermmx = 210;
    doc.papermmy = 297;
    doc.n_pliegos = kItems;
    doc.escala = kEscala;
    // No background file is set, so abre leaves fondo null; with no picture label imagenDePagina
    // stays empty.
    doc.ImprimirImagen = false;
    doc.ajuste_predeterminado = ajusteAnchoPagina;
    ProjectLabel arabe
        = etiqueta(LabelTexto, { 60, 60 }, QStringLiteral("DejaVu Sans"), 22, false, 0x00204080);
    for (int i = 0; i < kItems; ++i)
        arabe.data.vData << itemArabe(i);
    doc.labels << arabe;
    doc.labels << numero(NumeracionArabiga, { 60, 160 }, QStringLiteral("Lohit Devanagari"), 24,
        0x00303030, QString::fromUtf8("क्रमांक संख्या "));
    doc.labels << numero(NumeracionArabiga, { 60, 260 }, QStringLiteral("Garuda"), 24, 0x00006000,
        QString::fromUtf8("หมายเลขที่ "));
    ProjectLabel chino
        = numero(NumeracionChina, { 60, 360 }, QStringLiteral("Noto Sans CJK SC"), 24, 0x00800000);
    chino.data.TextoPrevio = QString::fromUtf8("第");
    chino.data.TextoSig = QString::fromUtf8("号");
    doc.labels << chino;
    ProjectLabel japones = numero(
        NumeracionJaponesa, { 20, 480 }, QStringLiteral("Noto Sans CJK JP"), 20, 0x00000080);
    japones.data.Inclinacion = 900;
    doc.labels << japones;
    return guardaYAbre(doc, carpeta);
}

ProyectoBanco ProyectoBanco::abre(const QString& carpeta)
{
    QFile archivo(carpeta + QStringLiteral("/bench.tlq"));
    if (!archivo.open(QIODevice::ReadOnly))
        qFatal("no bench project in %s", qPrintable(carpeta));
    // The defaults the reader starts from before applying the file.
    ProjectDocument inicio;
    inicio.ajuste_predeterminado = ajusteAnchoPagina;
    const ProjectReadResult leido = readProjectBytes(archivo.readAll(), inicio, kEscala);
    if (leido.failed)
        qFatal("the bench project did not read back: %s", qPrintable(leido.error));

    ProyectoBanco p;
    p.documento = leido.document;
    // With no background path fondo stays null, which callers test with isNull.
    if (!p.documento.archivoImagen.isEmpty())
        p.fondo = cargaImagenArchivo(p.documento.archivoImagen);
    // When several picture labels exist, the last one's list is kept.
    for (const ProjectLabel& l : p.documento.labels)
        if (l.data.Type == LabelImagen)
            p.imagenDePagina = l.data.vData;
    return p;
}

QStringList ProyectoBanco::fotos(const QString& carpeta, int n, int hilos)
{
    QDir().mkpath(carpeta);
    QStringList paths;
    std::vector<int> faltan;
    for (int i = 0; i < n; ++i) {
        // Names run photo000001.jpg onward; files already present are kept and only missing
        // indices are queued.
        paths << carpeta + QStringLiteral("/photo%1.jpg").arg(i + 1, 6, 10, QChar(u'0'));
        if (!QFileInfo::exists(paths.back()))
            faltan.push_back(i);
    }
    if (faltan.empty())
        return paths;
    escenaFoto(); // made once, before the threads share it
    std::atomic<size_t> siguiente { 0 };
    std::atomic<bool> fallo { false };
    std::vector<std::thread> trabajadores;
    // At least one thread, even when hilos is zero or negative.
    for (int h = 0; h < std::max(1, hilos); ++h) {
        trabajadores.emplace_back([&] {
            // The atomic post-increment hands each queued index to exactly one thread; a thread
            // stops once the index passes the queue's end.
            for (size_t k = siguiente++; k < faltan.size(); k = siguiente++) {
                const int i = faltan[k];
                // Written under another name first: a run stopped halfway leaves no half photo.
                const QString parte = paths[i] + QStringLiteral(".part");
                QImageWriter escritor(parte, "jpeg");
                escritor.setQuality(88);
                // A failure only sets the flag; the threads finish their work, and the run stops
                // with qFatal after every thread has joined.
                if (!escritor.write(foto(i)) || !QFile::rename(parte, paths[i]))
                    fallo = true;
            }
        });
    }
    // The threads hold references to this function's locals, so all must join before it returns.
    for (std::thread& t : trabajadores)
        t.join();
    if (fallo)
        qFatal("the bench photos could not be written in %s", qPrintable(carpeta));
    return paths;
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
    // Sheets past the list reuse its last picture: 100 cycled pictures give 100 for n = 250 and 50
    // for n = 50; an empty list gives 0.
    for (int32_t p = 0; p < n && !imagenDePagina.isEmpty(); ++p)
        vistas.insert(imagenDePagina[std::min<qsizetype>(p, imagenDePagina.size() - 1)]);
    return int(vistas.size());
}

void ContextoProyecto::procesaEventos()
{
    // Events are handled only on the calls the cadence lets through; the other calls return at
    // once.
    if (m_cadencia.toca())
        QCoreApplication::processEvents();
}
