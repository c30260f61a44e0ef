/*
 * Checks how a label's settings, placement and font pass into a ProjectLabel through
 * projectLabelFrom, and then into project file text through projectFileBytes. The helper written
 * puts one label into a fresh document with a fixed scale and returns the file bytes. The helper
 * values pulls the text after a key out of those bytes, so the tests check the written lines and
 * not only the record in memory. The font tests also cover fuenteGuardable, which reduces a chosen
 * QFont and colour to what a file can hold, and fuenteDeProyecto, which rebuilds that font from a
 * label.
 */
#include "project/project_label.h"
#include "project/project_writer.h"

#include <QtTest>

namespace
{

// Values of every line that begins with key, in file order.
QList<QByteArray> values(const QByteArray& bytes, const QByteArray& key)
{
    // Every match is collected, so comparing with a one-element list fails both when a key is
    // missing and when it is written twice.
    QList<QByteArray> found;
    for (const QByteArray& line : bytes.split('\n')) {
        // The key must sit at the very start of the line, so a key such as Font_color_r= matches
        // only its own line.
        if (line.startsWith(key))
            found.append(line.mid(key.size()));
    }
    return found;
}

QByteArray written(const ProjectLabel& label)
{
    ProjectDocument doc;
    // Every label written in this file goes through this one scale, so the X_mm and Y_mm values
    // expected below depend on it.
    doc.escala = DocumentScale { 4, 1, 4, 1 };
    doc.labels.append(label);
    return projectFileBytes(doc);
}

} // namespace

// Each slot is one test case, and a slot ending in _data supplies the rows for the slot of the
// same name.
class TestProjectLabel : public QObject
{
    Q_OBJECT

private slots:
    void takesSettingsAndBoundsAsTheyAre()
    {
        LabelData data;
        data.Type = LabelImagen;
        data.vData = { QStringLiteral("a.png"), QStringLiteral("b.png") };
        data.imagenEnBlanco = false;
        data.valorActual = 99;
        // Each value is chosen to differ from a fresh LabelData, and the rectangle includes a
        // negative top, so each comparison shows where the value came from.
        const ProjectLabel label
            = projectLabelFrom(data, QRect(40, -8, 113, 90), fuenteInicialEtiqueta());
        QCOMPARE(label.data.vData, data.vData);
        QCOMPARE(label.data.valorActual, 99);
        QCOMPARE(label.Left, 40);
        QCOMPARE(label.Top, -8);
        QCOMPARE(label.Width, 113);
        QCOMPARE(label.Height, 90);
        const QByteArray bytes = written(label);
        // Under the scale set in written, Left 40 is written as X_mm=100 and Top -8 as Y_mm=-20:
        // both are 2.5 times the pixel value, and the sign is kept.
        QCOMPARE(values(bytes, "X_mm="), QList<QByteArray> { "100" });
        QCOMPARE(values(bytes, "Y_mm="), QList<QByteArray> { "-20" });
        QCOMPARE(values(bytes, "imagenEnBlanco="), QList<QByteArray> { "0" });
    }

    void newLabelFontIsArial20BlackWithoutStyle()
    {
        LabelData data;
        // A default LabelData with fuenteInicialEtiqueta gives the font that every new label
        // starts with.
        const QByteArray bytes
            = written(projectLabelFrom(data, QRect(0, 0, 10, 10), fuenteInicialEtiqueta()));
        QCOMPARE(values(bytes, "Font_name="), QList<QByteArray> { "Arial" });
        QCOMPARE(values(bytes, "Font_size="), QList<QByteArray> { "20" });
        // No style is written as an empty Font_style line, not as a missing one.
        QCOMPARE(values(bytes, "Font_style="), QList<QByteArray> { "" });
        // The three channels are joined in r, g, b order, so one comparison checks all of them and
        // that each key appears exactly once.
        QCOMPARE(values(bytes, "Font_color_r=") + values(bytes, "Font_color_g=")
                + values(bytes, "Font_color_b="),
            (QList<QByteArray> { "0", "0", "0" }));
    }

    void takesTheFontOfTheText_data()
    {
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<bool>("underline");
        QTest::addColumn<bool>("strikeOut");
        QTest::addColumn<QByteArray>("style");
        // Flags appear in bold, italic, underline, strike-out order, and the text is compared byte
        // for byte with these exact spellings. The reader tests read the same spellings back as
        // the same flags.
        QTest::newRow("bold") << true << false << false << false << QByteArray("fsBold|");
        QTest::newRow("italic and struck out")
            << false << true << false << true << QByteArray("fsItalic|fsStrikeOut");
        QTest::newRow("all four") << true << true << true << true
                                  << QByteArray("fsBold|fsItalic|fsUnderlinefsStrikeOut");
    }
    void takesTheFontOfTheText()
    {
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(bool, underline);
        QFETCH(bool, strikeOut);
        QFETCH(QByteArray, style);
        // The family and size differ from the initial Arial 20, so the name and points must come
        // from the given font.
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(13);
        font.setBold(bold);
        font.setItalic(italic);
        font.setUnderline(underline);
        font.setStrikeOut(strikeOut);
        const ProjectLabel label
            = projectLabelFrom(LabelData {}, QRect(), FuenteEtiqueta { font, QColor(255, 0, 128) });
        const QByteArray bytes = written(label);
        QCOMPARE(values(bytes, "Font_name="), QList<QByteArray> { "DejaVu Serif" });
        QCOMPARE(values(bytes, "Font_size="), QList<QByteArray> { "13" });
        QCOMPARE(values(bytes, "Font_style="), QList<QByteArray> { style });
        QCOMPARE(values(bytes, "Font_color_r=") + values(bytes, "Font_color_g=")
                + values(bytes, "Font_color_b="),
            (QList<QByteArray> { "255", "0", "128" }));
    }

    void fontSizedInPixelsIsTakenAt96Dpi()
    {
        QFont font(QStringLiteral("Arial"));
        // 16 pixels at 96 per inch are 16 × 72 / 96 = 12 points, the size the label must store.
        font.setPixelSize(16);
        const ProjectLabel label
            = projectLabelFrom(LabelData {}, QRect(), FuenteEtiqueta { font, QColor(Qt::black) });
        QCOMPARE(label.fontSize, 12);
    }

    // A label holds only what the file keeps: the font dialog's choice as fuenteGuardable
    // gives it, which the file then writes and reads back unchanged.
    void aFontBecomesWhatTheFileKeeps_data()
    {
        // Each row gives a chosen font and what must be kept of it: whole points, and whether it
        // is bold and italic.
        QTest::addColumn<QFont>("elegida");
        QTest::addColumn<int>("puntos");
        QTest::addColumn<bool>("negrita");
        QTest::addColumn<bool>("cursiva");
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(10.5);
        // Halves round up: 10.5 gives 11 and 13.5 gives 14, while 10.4 gives 10.
        QTest::newRow("10.5 points") << f << 11 << false << false;
        f.setPointSizeF(13.5);
        QTest::newRow("13.5 points") << f << 14 << false << false;
        f.setPointSizeF(10.4);
        QTest::newRow("10.4 points") << f << 10 << false << false;
        f.setPointSizeF(0.3);
        // 0.3 would round to 0, but the kept size is at least 1 point.
        QTest::newRow("0.3 points") << f << 1 << false << false;
        QFont px(QStringLiteral("DejaVu Sans"));
        px.setPixelSize(14);
        // 14 pixels at 96 per inch are 10.5 points, which then round up to 11.
        QTest::newRow("14 pixels") << px << 11 << false << false;
        QFont light(QStringLiteral("DejaVu Sans"));
        light.setPointSize(16);
        light.setWeight(QFont::ExtraLight);
        light.setItalic(true);
        // A weight below normal is kept as not bold at Normal weight, and italic is kept.
        QTest::newRow("extra-light italic") << light << 16 << false << true;
        QFont semi(QStringLiteral("DejaVu Sans"));
        semi.setPointSize(12);
        semi.setWeight(QFont::DemiBold);
        // DemiBold counts as bold, so the kept weight becomes Bold.
        QTest::newRow("demibold") << semi << 12 << true << false;
        QFont named(QStringLiteral("DejaVu Sans"));
        named.setPointSize(12);
        named.setStyleName(QStringLiteral("Bold Oblique"));
        named.setStretch(QFont::Condensed);
        // The style name is dropped even though it names bold and oblique, and neither flag is set
        // from it. The stretch goes back to AnyStretch.
        QTest::newRow("a style name and a width") << named << 12 << false << false;
    }
    void aFontBecomesWhatTheFileKeeps()
    {
        QFETCH(QFont, elegida);
        QFETCH(int, puntos);
        QFETCH(bool, negrita);
        QFETCH(bool, cursiva);
        // The chosen colour has alpha 100, and the kept colour is opaque with the same three
        // channels.
        const FuenteEtiqueta guardable
            = fuenteGuardable(FuenteEtiqueta { elegida, QColor(10, 20, 30, 100) });
        QCOMPARE(guardable.fuente.family(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(guardable.fuente.pointSizeF(), double(puntos));
        QCOMPARE(guardable.fuente.bold(), negrita);
        // The weight is only ever exactly Bold or Normal, so no weight in between survives.
        QCOMPARE(guardable.fuente.weight(), negrita ? QFont::Bold : QFont::Normal);
        QCOMPARE(guardable.fuente.italic(), cursiva);
        QVERIFY(guardable.fuente.styleName().isEmpty());
        QCOMPARE(guardable.fuente.stretch(), int(QFont::AnyStretch));
        QCOMPARE(guardable.color, QColor(10, 20, 30));
        // Applying fuenteGuardable to its own result changes nothing, so saving a font again
        // cannot drift.
        QCOMPARE(fuenteGuardable(guardable), guardable);

        // Written and read back, the record names the same font.
        const ProjectLabel escrita = projectLabelFrom(LabelData {}, QRect(), guardable);
        // The label stores the whole points, and rebuilding the font from it gives the kept font
        // back exactly.
        QCOMPARE(escrita.fontSize, puntos);
        QCOMPARE(fuenteDeProyecto(escrita), guardable);
    }
};

// QTEST_MAIN gives these font checks a GUI application, unlike the reader test's GUI-less main.
QTEST_MAIN(TestProjectLabel)
#include "tst_project_label.moc"
