#include "editor/main_window.h"
#include "platform/message_service.h"
#include "sheet/mylabel.h"
#include "ui/application.h"

#include "../printing/pdf_tools.h"
#include "conductor_ventana.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>

// Projects that hold as many labels of the largest size as a file may give, opened in the window
// and printed: what the window keeps drawn stays within one budget for the whole document, so the
// program stays small and alive, and every label is there and shows.
namespace
{

// The largest side a label may have, in document pixels (the largest sheet, 10 m).
constexpr int kLadoMayor = 37795;

bool escribe(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray cabecera(int pliegos)
{
    return "\xEF\xBB\xBFmajor_minor_version=701\n[Impresora]\nPrinterName=Tallivero Test "
           "Printer\npapermmx=210\npapermmy=297\nn_pliegos="
        + QByteArray::number(pliegos) + "\n";
}

// Peak resident memory of this process in MB since the last reiniciaPico().
qint64 picoMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// Starts the peak (VmHWM) again from what the process holds now; false when the kernel does not
// offer it.
bool reiniciaPico()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

class TestManyLabels : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestPlatform> m_platform;

    QString path(const QString& name) const { return m_platform->dataDir.filePath(name); }

    // A project of n labels of kind (see documentoHostil_data), with its pictures written beside.
    QByteArray proyecto(const QString& kind, int n)
    {
        QByteArray bytes = cabecera(2);
        const QByteArray lado = QByteArray::number(kLadoMayor);
        for (int i = 0; i < n; ++i) {
            const QByteArray seccion = "[Etiqueta_" + QByteArray::number(i) + "]\n";
            const QByteArray x = QByteArray::number(10 * (i % 40));
            if (kind == QLatin1String("blank")) {
                bytes += seccion + "Type=2\nvDataSize=0\nX_mm=" + x + "\nY_mm=100\nWidth=" + lado
                    + "\nHeight=" + lado + "\nimagenEnBlanco=1\n";
            } else if (kind == QLatin1String("picture")) {
                // A picture of its own for every label, in a colour of its own.
                QImage picture(1200, 800, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv((i * 37) % 360, 200, 200));
                const QString file = path(QStringLiteral("picture%1.png").arg(i));
                if (!picture.save(file))
                    return {};
                bytes += seccion + "Type=2\nvDataSize=1\nvDataItem=" + file.toUtf8() + "\nX_mm=" + x
                    + "\nY_mm=100\nWidth=" + lado + "\nHeight=" + lado + "\nimagenEnBlanco=0\n";
            } else {
                bytes += seccion + "Type=0\nTexto=t\nX_mm=" + x
                    + "\nY_mm=20\nDesde=1\nHasta=2\nIncremento=1\nDigitos=4\nCompletarCon=0\n"
                      "TextoPrevio="
                    + QByteArray(4000, 'W')
                    + "\nTextoSig=\nFont_name=DejaVu Sans\nFont_size=200\nFont_style=\n";
            }
        }
        return bytes;
    }

private Q_SLOTS:
    void init()
    {
        m_platform = std::make_unique<TestPlatform>(1920, 508);
        m_platform->system->locale = QStringLiteral("en_US.UTF-8");
    }
    void cleanup() { m_platform.reset(); }

    void documentoHostil_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("n");
        QTest::newRow("40 blank image labels of the largest side") << "blank" << 40;
        QTest::newRow("5000 blank image labels of the largest side") << "blank" << 5000;
        QTest::newRow("40 image labels of the largest side, a picture each") << "picture" << 40;
        QTest::newRow("40 number labels with a 4000-character prefix at 200 pt") << "number" << 40;
    }
    void documentoHostil()
    {
        QFETCH(QString, kind);
        QFETCH(int, n);
        const QString file = path(QStringLiteral("hostile.tlq"));
        const QByteArray bytes = proyecto(kind, n);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(escribe(file, bytes));
        m_platform->messages->defaultAnswer = IdYes;

        TFTallivero window;
        ConductorVentana d(window, *m_platform);
        window.resize(1000, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const bool medible = reiniciaPico();
        const qint64 antes = picoMb();

        QElapsedTimer reloj;
        reloj.start();
        window.abrirProyecto(file);
        QVERIFY2(m_platform->messages->calls.isEmpty(),
            qPrintable(m_platform->messages->calls.value(0).text));
        QCOMPARE(d.etiquetas().size(), n);
        for (MyLabel* label : d.etiquetas())
            QVERIFY(label->isVisible());
        // Everything the window shows is painted: the top label shows where the sheet is.
        const QImage vista = window.grab().toImage();
        QVERIFY(!vista.isNull());
        MyLabel* arriba = d.etiquetas().constLast();
        // The middle of its box, where an image label centres its picture.
        const QImage etiqueta
            = arriba->grab(QRect(arriba->rect().center() - QPoint(100, 50), QSize(200, 100)))
                  .toImage();
        if (kind == QLatin1String("picture")) {
            QVERIFY(
                hasColour(etiqueta, QColor(QColor::fromHsv(((n - 1) * 37) % 360, 200, 200).rgb())));
        } else if (kind == QLatin1String("blank")) {
            QVERIFY(hasColour(etiqueta, Qt::white));
        } else {
            QVERIFY(hasColour(etiqueta, Qt::black));
        }
        const qint64 abierto = picoMb();
        const qint64 msAbierto = reloj.restart();

        m_platform->messages->calls.clear();
        window.imprimirPliegos(1, 2, 1, true);
        const qint64 impreso = picoMb();
        qInfo("%s x %d: peak %lld MB before, %lld MB open (%lld ms), %lld MB printed (%lld ms)",
            qPrintable(kind), n, antes, abierto, msAbierto, impreso, qint64(reloj.elapsed()));
        // Every picture printed: nothing reported missing.
        for (const auto& call : std::as_const(m_platform->messages->calls))
            QVERIFY2(!call.text.contains(QStringLiteral(".png")), qPrintable(call.text));
        const QString pdfPath = m_platform->printers->pdfPath;
        QCOMPARE(pdf::paginas(pdfPath), 2);
        if (kind == QLatin1String("number")) {
            const QStringList textos = pdf::textos(pdfPath);
            QCOMPARE(textos.size(), 2);
            // The page shows the start of the prefix (the rest runs off the paper).
            QVERIFY2(textos[1].startsWith(QStringLiteral("WW")), qPrintable(textos[1].left(80)));
        } else if (kind == QLatin1String("picture")) {
            QCOMPARE(pdf::imagenes(pdfPath).size(), 2 * n);
        }

#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer keeps up to 256 MB of freed blocks, and its shadow besides.
        constexpr qint64 kCota = 1000;
#else
        constexpr qint64 kCota = 500;
#endif
        if (!medible)
            QSKIP("The kernel offers no reset of the peak memory (/proc/self/clear_refs).");
        QVERIFY2(impreso < kCota, qPrintable(QStringLiteral("%1 MB").arg(impreso)));
    }
};

int main(int argc, char* argv[])
{
    TalliveroApplication app(argc, argv);
    TestManyLabels test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_many_labels.moc"
