/*
 * Tests FormaDeCara, which reads a face's shaping tables, and AvancesPorPares::sinCapa, which
 * draws text without a layout. Helpers build GSUB, GPOS and GDEF tables byte by byte, so each data
 * row fixes exactly which scripts, features and lookups a face has and which glyphs FormaDeCara
 * must find untouched by shaping. Real faces check the other side: texts laid out first and fed to
 * coincide must later come back from sinCapa with the glyphs, positions, advance and ascent of
 * their own layout, as comoSuCapa compares them. Truncated and overwritten real tables exercise
 * reads at their bounds, and a seeded random run covers many short mixed texts.
 */
#include "printing/avance_por_pares.h"
#include "printing/forma_de_cara.h"

#include "busqueda_completa.h"
#include "font_table_bytes.h"

#include <QGlyphRun>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <memory>
#include <tuple>
#include <vector>

namespace
{

// One value through u16s, so every count and offset below shares the encoding the list form uses.
QByteArray u16(quint16 v)
{
    return u16s({ v });
}

// A script or feature of a made-up table: its tag and the indices it lists (a script's default
// language system lists features, a feature lookups).
struct Lista {
    // Appended raw as the record's tag while offsets assume 6-byte records, so it must be exactly
    // four bytes or every later offset shifts.
    QByteArray tag;
    // Feature indices for a script, lookup indices for a feature; an empty list gives a script or
    // feature that enables nothing.
    QList<quint16> indices;
};
// A lookup of a made-up table: its type, flags and one subtable.
struct Busqueda {
    // Lookup type as numbered in the table it lands in: 4 is a ligature substitution in GSUB but
    // mark-to-base in GPOS, 2 a pair adjustment, 7 an extension.
    quint16 tipo = 0;
    // Lookup flags, copied unchanged; pares passes 2 (ignore base glyphs) through here.
    quint16 banderas = 0;
    // Bytes of the only subtable, placed right after the 8-byte lookup header, which is why every
    // lookup records subtable offset 8.
    QByteArray subtabla;
};

// A GSUB or GPOS table (version 1.0) of these scripts, features and lookups.
QByteArray tabla(const QList<Lista>& escrituras, const QList<Lista>& rasgos,
    const QList<Busqueda>& busquedas, quint16 menor = 0)
{
    // A count followed by the indices, the shape shared by a language system's feature indices and
    // a feature's lookup indices.
    const auto listaDeIndices = [](const QList<quint16>& indices) {
        QByteArray b = u16(quint16(indices.size()));
        for (const quint16 i : indices)
            b += u16(i);
        return b;
    };
    // Script list: records, then each script (default language system 4 bytes on, no others),
    // then its language system.
    QByteArray listaEscrituras = u16(quint16(escrituras.size()));
    // Bodies gathered after the records; a record's offset counts from the start of its list, so
    // it is the header size plus the bodies written so far.
    QByteArray cuerpos;
    // A count, then per script a 6-byte record (4-byte tag, 2-byte offset); with latn alone the
    // first body starts at byte 8.
    const int cabeceraEscrituras = 2 + 6 * int(escrituras.size());
    for (const Lista& e : escrituras) {
        listaEscrituras += e.tag + u16(quint16(cabeceraEscrituras + cuerpos.size()));
        // After the script header, the language system: lookup order 0, required feature index
        // 0xFFFF for none, then its feature indices; one index makes the body 12 bytes, so latn
        // alone gives a 20-byte script list.
        cuerpos += u16s({ 4, 0 }) + u16s({ 0, 0xFFFF }) + listaDeIndices(e.indices);
    }
    listaEscrituras += cuerpos;
    QByteArray listaRasgos = u16(quint16(rasgos.size()));
    cuerpos.clear();
    const int cabeceraRasgos = 2 + 6 * int(rasgos.size());
    for (const Lista& r : rasgos) {
        listaRasgos += r.tag + u16(quint16(cabeceraRasgos + cuerpos.size()));
        // Feature body: no feature parameters, then its lookup indices.
        cuerpos += u16(0) + listaDeIndices(r.indices);
    }
    listaRasgos += cuerpos;
    QByteArray listaBusquedas = u16(quint16(busquedas.size()));
    cuerpos.clear();
    // Lookup records are bare 2-byte offsets, hence 2 bytes per lookup rather than 6.
    const int cabeceraBusquedas = 2 + 2 * int(busquedas.size());
    for (const Busqueda& b : busquedas) {
        listaBusquedas += u16(quint16(cabeceraBusquedas + cuerpos.size()));
        // Lookup header of type, flags, one subtable and that subtable's offset 8, with the
        // subtable straight after it.
        cuerpos += u16s({ b.tipo, b.banderas, 1, 8 }) + b.subtabla;
    }
    listaBusquedas += cuerpos;
    // Version 1.1 adds a 4-byte feature variations offset, giving a 14-byte header against 10. For
    // tabla(latin, liga {0}, ligadura(5)): script list 20 bytes, feature list 14, lookup list 4 +
    // 8 + 12 = 24, so the offsets are 10, 30 and 44.
    const int cabecera = menor == 1 ? 14 : 10;
    QByteArray t = u16s({ 1, menor, quint16(cabecera), quint16(cabecera + listaEscrituras.size()),
        quint16(cabecera + listaEscrituras.size() + listaRasgos.size()) });
    // Non-zero only for version 1.1, pointing at the feature list; the feature variations row
    // expects such a table to leave the face unfit.
    if (menor == 1)
        t += u16s({ 0, quint16(cabecera + listaEscrituras.size()) }); // feature variations
    return t + listaEscrituras + listaRasgos + listaBusquedas;
}

// A ligature substitution (GSUB 4) that starts at glyph g.
Busqueda ligadura(quint16 g)
{
    // Format 1, coverage at byte 6 listing g alone, ligature set count 0: only the coverage names
    // g, and the rows expect that alone to make g shaped.
    return { 4, 0, u16s({ 1, 6, 0, 1, 1, g }) };
}

// A pair adjustment (GPOS 2) of first glyph g with these value formats.
Busqueda pares(quint16 g, quint16 formato1, quint16 formato2, quint16 banderas = 0)
{
    // Format 1, coverage at byte 10 listing g, the given value formats, no pair sets. Bit 0x0001
    // places a glyph and 0x0004 changes its advance, so 0x0004 on the first glyph alone touches
    // only an advance, while 0x0005 or a second format also move glyphs.
    return { 2, banderas, u16s({ 1, 10, formato1, formato2, 0, 1, 1, g }) };
}

// A pair adjustment (GPOS 2, format 1) that moves the advance of glyph g before glyph h by
// valor.
Busqueda parAjustado(quint16 g, quint16 h, qint16 valor)
{
    // Coverage of g at byte 12, one pair set at byte 18 holding one pair: second glyph h with an
    // XAdvance of valor, stored as its 16-bit two's complement, so -50 is written as 65486.
    return { 2, 0, u16s({ 1, 12, 0x0004, 0, 1, 18, 1, 1, g, 1, h, quint16(valor) }) };
}

// A pair adjustment (GPOS 2, format 2) by classes: glyphs 10..19 are of class 1 before, glyphs
// 30..39 of class 1 after; class 1 before class 1 is moved by valor.
Busqueda parPorClases(qint16 valor)
{
    // Format, coverage, value formats, class definitions, class counts, then the 2 x 2 values;
    // the coverage and class definitions after them.
    return { 2, 0,
        u16s({ 2, 24, 0x0004, 0, 34, 44, 2, 2, 0, 0, 0, quint16(valor) })
            + u16s({ 2, 1, 10, 19, 0 }) + u16s({ 2, 1, 10, 19, 1 }) + u16s({ 2, 1, 30, 39, 1 }) };
}

// A mark-to-base attachment (GPOS 4) of mark glyph g.
Busqueda marcaABase(quint16 g)
{
    // Format 1: mark coverage at byte 12 listing g; base coverage, mark class count, mark array
    // and base array all 0.
    return { 4, 0, u16s({ 1, 12, 0, 0, 0, 0, 1, 1, g }) };
}

// A glyph class definition table (format 2) giving glyphs desde..hasta clase, in a GDEF table.
QByteArray gdef(quint16 desde, quint16 hasta, quint16 clase)
{
    // GDEF 1.0 header with the glyph class definition at byte 12 and the other offsets 0, then one
    // class range. Class 1 is base and 3 is mark; the rows use these two.
    return u16s({ 1, 0, 12, 0, 0, 0 }) + u16s({ 2, 1, desde, hasta, clase });
}

// A text as a QList of its code points.
QList<uint> puntos(const QString& s)
{
    // UTF-32 code points, so a surrogate pair becomes one entry; sinCapa and coincide take this
    // list beside the text it came from.
    return s.toUcs4();
}

// text laid out on one line in font f, as the print run lays a text out.
std::unique_ptr<QTextLayout> linea(const QString& texto, const QFont& f)
{
    auto l = std::make_unique<QTextLayout>(texto, f);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::NoWrap);
    l->setTextOption(opcion);
    l->setCacheEnabled(true);
    l->beginLayout();
    l->createLine();
    l->endLayout();
    return l;
}

// Whether sinCapa's answer for texto is its layout's: the same one run of glyphs (face, glyphs,
// places), the same advance and line ascent. Says what differs in *porque.
bool comoSuCapa(const QString& texto, const QFont& f, const QGlyphRun& tramo, double avance,
    double ascensoLinea, QString* porque)
{
    // porque must point at a QString: it is written on every false return.
    const std::unique_ptr<QTextLayout> l = linea(texto, f);
    const QList<QGlyphRun> tramos = l->lineAt(0).glyphRuns();
    // sinCapa gives a single QGlyphRun, so a layout that splits the text, say over a fallback
    // face, can never match.
    if (tramos.size() != 1) {
        *porque = QStringLiteral("the layout has %1 runs").arg(tramos.size());
        return false;
    }
    const QGlyphRun& suyo = tramos.front();
    // Checked in order, stopping at the first difference, so porque names only one; faces compare
    // by QRawFont equality.
    if (suyo.rawFont() != tramo.rawFont())
        *porque = QStringLiteral("another face");
    else if (suyo.glyphIndexes() != tramo.glyphIndexes())
        *porque = QStringLiteral("other glyphs");
    else if (suyo.positions() != tramo.positions())
        *porque = QStringLiteral("other places");
    else if (suyo.flags() != tramo.flags())
        *porque = QStringLiteral("other flags");
    else if (l->lineAt(0).horizontalAdvance() != avance)
        *porque = QStringLiteral("advance %1, laid out %2")
                      .arg(avance, 0, 'g', 17)
                      .arg(l->lineAt(0).horizontalAdvance(), 0, 'g', 17);
    else if (l->lineAt(0).ascent() != ascensoLinea)
        *porque = QStringLiteral("another ascent");
    else
        return true;
    // Every branch that set porque ends here.
    return false;
}

} // namespace

// Texts drawn without a layout: which texts are, and that each one's glyphs, places and advance
// are its layout's.
class TestFormaDeCara : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: the three tables as TablasDeForma takes them (empty means absent), whether the face
    // is fit, glyphs shaping touches, glyphs it leaves alone, and the pairs column.
    void tablesTellWhichGlyphsShapingLeavesAlone_data()
    {
        QTest::addColumn<QByteArray>("gsub");
        QTest::addColumn<QByteArray>("gpos");
        QTest::addColumn<QByteArray>("gdefTabla");
        QTest::addColumn<bool>("apta");
        QTest::addColumn<QList<quint16>>("ocupados");
        QTest::addColumn<QList<quint16>>("libres");
        // Pairs of glyphs (each two in turn) left alone but kerned otherwise in text of a script
        // than in Common text.
        QTest::addColumn<QList<quint16>>("paresDistintos");

        // A single script, latn, enabling feature 0; rows that need other scripts spell them out.
        const QList<Lista> latin { { "latn", { 0 } } };
        // With no tables every glyph, up to 65535, is free.
        QTest::newRow("no tables")
            << QByteArray() << QByteArray() << QByteArray() << true << QList<quint16> {}
            << QList<quint16> { 0, 5, 65535 } << QList<quint16> {};
        QTest::newRow("a ligature under liga")
            << tabla(latin, { { "liga", { 0 } } }, { ligadura(5) }) << QByteArray() << QByteArray()
            << true << QList<quint16> { 5 } << QList<quint16> { 4, 6 } << QList<quint16> {};
        // Small capitals are not on by default, so their lookup does not count and 5 stays free.
        QTest::newRow("a ligature under a feature that is off: small capitals")
            << tabla(latin, { { "smcp", { 0 } } }, { ligadura(5) }) << QByteArray() << QByteArray()
            << true << QList<quint16> {} << QList<quint16> { 5 } << QList<quint16> {};
        // The feature sits under arab alone and 5 stays free, while the next row, the same table
        // under grek, expects 5 shaped.
        QTest::newRow("a ligature under liga in Arabic only")
            << tabla({ { "latn", {} }, { "arab", { 0 } } }, { { "liga", { 0 } } }, { ligadura(5) })
            << QByteArray() << QByteArray() << true << QList<quint16> {} << QList<quint16> { 5, 6 }
            << QList<quint16> {};
        QTest::newRow("a ligature under liga in Greek only")
            << tabla({ { "latn", {} }, { "grek", { 0 } } }, { { "liga", { 0 } } }, { ligadura(5) })
            << QByteArray() << QByteArray() << true << QList<quint16> { 5 } << QList<quint16> { 6 }
            << QList<quint16> {};
        // Extension format 1 whose 32-bit offset 8 points just past its own 8 bytes, at a ligature
        // subtable covering glyph 9; 9 shaped means the reader follows the extension to the
        // wrapped type.
        QTest::newRow("a ligature through an extension")
            << tabla(latin, { { "liga", { 0 } } },
                   { { 7, 0, u16s({ 1, 4, 0, 8 }) + u16s({ 1, 6, 0, 1, 1, 9 }) } })
            << QByteArray() << QByteArray() << true << QList<quint16> { 9 } << QList<quint16> { 5 }
            << QList<quint16> {};
        // Minor version 1 gives the table feature variations: the face is unfit, so even glyph 6
        // must read as not free.
        QTest::newRow("feature variations")
            << tabla(latin, { { "liga", { 0 } } }, { ligadura(5) }, 1) << QByteArray()
            << QByteArray() << false << QList<quint16> {} << QList<quint16> { 6 }
            << QList<quint16> {};
        // Three values, 6 bytes, shorter than a 10-byte header: unfit rather than read past the
        // end.
        QTest::newRow("GSUB cut short")
            << u16s({ 1, 0, 10 }) << QByteArray() << QByteArray() << false << QList<quint16> {}
            << QList<quint16> { 6 } << QList<quint16> {};
        // An advance change on the first glyph alone leaves 5 free; the next three rows add a
        // placement, a change to the second glyph or a lookup flag, and each makes 5 shaped.
        QTest::newRow("pair kerning of the first advance")
            << QByteArray() << tabla(latin, { { "kern", { 0 } } }, { pares(5, 0x0004, 0) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 5, 6 }
            << QList<quint16> {};
        QTest::newRow("pair kerning that places the first glyph")
            << QByteArray() << tabla(latin, { { "kern", { 0 } } }, { pares(5, 0x0005, 0) })
            << QByteArray() << true << QList<quint16> { 5 } << QList<quint16> { 6 }
            << QList<quint16> {};
        QTest::newRow("pair kerning that moves the second glyph")
            << QByteArray() << tabla(latin, { { "kern", { 0 } } }, { pares(5, 0x0004, 0x0004) })
            << QByteArray() << true << QList<quint16> { 5 } << QList<quint16> { 6 }
            << QList<quint16> {};
        // Flag 2 is ignore base glyphs.
        QTest::newRow("pair kerning that passes over base glyphs")
            << QByteArray() << tabla(latin, { { "kern", { 0 } } }, { pares(5, 0x0004, 0, 2) })
            << QByteArray() << true << QList<quint16> { 5 } << QList<quint16> { 6 }
            << QList<quint16> {};
        QTest::newRow("mark attachment")
            << QByteArray() << tabla(latin, { { "mark", { 0 } } }, { marcaABase(7) })
            << QByteArray() << true << QList<quint16> { 7 } << QList<quint16> { 6 }
            << QList<quint16> {};
        // DFLT enables nothing while latn kerns 5 before 6 by -50: each glyph is still free alone,
        // but the pair kerns differently in Common text.
        QTest::newRow("kerning in Latin but not by default")
            << QByteArray()
            << tabla({ { "DFLT", {} }, { "latn", { 0 } } }, { { "kern", { 0 } } },
                   { parAjustado(5, 6, -50) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 5, 6 }
            << QList<quint16> { 5, 6 };
        // Class ranges 10..19 before 30..39: the pairs checked are the ranges' first glyphs and
        // their last, while 6 is in no class.
        QTest::newRow("kerning by classes in Latin but not by default")
            << QByteArray()
            << tabla({ { "DFLT", {} }, { "latn", { 0 } } }, { { "kern", { 0 } } },
                   { parPorClases(-50) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 10, 19, 30, 6 }
            << QList<quint16> { 10, 30, 19, 39 };
        // A class value of 0 moves nothing, so no pair differs.
        QTest::newRow("kerning by classes by nothing in Latin but not by default")
            << QByteArray()
            << tabla({ { "DFLT", {} }, { "latn", { 0 } } }, { { "kern", { 0 } } },
                   { parPorClases(0) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 10, 19, 30, 6 }
            << QList<quint16> {};
        // pares lists no pair sets, and kern is enabled only under arab, so nothing differs.
        QTest::newRow("kerning in Arabic alone")
            << QByteArray()
            << tabla({ { "DFLT", {} }, { "latn", {} }, { "arab", { 0 } } }, { { "kern", { 0 } } },
                   { pares(5, 0x0004, 0) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 5, 6 }
            << QList<quint16> {};
        // With no DFLT script, the row expects 5 before 6 to kern differently in Common text than
        // in Greek.
        QTest::newRow("kerning in Greek with no default script")
            << QByteArray()
            << tabla({ { "grek", { 0 } } }, { { "kern", { 0 } } }, { parAjustado(5, 6, 20) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 5, 6 }
            << QList<quint16> { 5, 6 };
        // DFLT enables the same kern lookup as latn, so the pair is the same in both.
        QTest::newRow("kerning in every script")
            << QByteArray()
            << tabla({ { "DFLT", { 0 } }, { "latn", { 0 } } }, { { "kern", { 0 } } },
                   { parAjustado(5, 6, -50) })
            << QByteArray() << true << QList<quint16> {} << QList<quint16> { 5, 6 }
            << QList<quint16> {};
        // Class 3 (mark) over 20..30 makes each glyph in the range, ends included, shaped, and 19
        // and 31 just outside it free.
        QTest::newRow("marks and ligatures by their class")
            << QByteArray() << QByteArray() << gdef(20, 30, 3) << true
            << QList<quint16> { 20, 25, 30 } << QList<quint16> { 19, 31 } << QList<quint16> {};
        // Class 1 (base) over the same kind of range leaves its ends free.
        QTest::newRow("bases by their class")
            << QByteArray() << QByteArray() << gdef(20, 30, 1) << true << QList<quint16> {}
            << QList<quint16> { 20, 30 } << QList<quint16> {};
    }
    void tablesTellWhichGlyphsShapingLeavesAlone()
    {
        QFETCH(QByteArray, gsub);
        QFETCH(QByteArray, gpos);
        QFETCH(QByteArray, gdefTabla);
        QFETCH(bool, apta);
        QFETCH(QList<quint16>, ocupados);
        QFETCH(QList<quint16>, libres);
        QFETCH(QList<quint16>, paresDistintos);
        TablasDeForma t;
        t.gsub = gsub;
        t.gpos = gpos;
        t.gdef = gdefTabla;
        const FormaDeCara forma(t);
        QCOMPARE(forma.apta(), apta);
        // Shaped glyphs must read as not free whether the face is fit or not.
        for (const quint16 g : ocupados)
            QVERIFY2(!forma.libre(g), qPrintable(QString::number(g)));
        // Free glyphs follow apta: an unfit face frees nothing, in any script.
        for (const quint16 g : libres) {
            QCOMPARE(forma.libre(g), apta);
            QCOMPARE(forma.libreComun(g), apta);
            // Before a glyph no pair adjustment names.
            QCOMPARE(forma.paresIgualesEnComun(g, 1234), apta);
        }
        // Taken two at a time; a trailing odd entry is ignored by the i + 1 bound.
        for (qsizetype i = 0; i + 1 < paresDistintos.size(); i += 2)
            QVERIFY2(!forma.paresIgualesEnComun(paresDistintos[i], paresDistintos[i + 1]),
                qPrintable(
                    QStringLiteral("%1 %2").arg(paresDistintos[i]).arg(paresDistintos[i + 1])));
        // Without differing pairs, every ordered pair of free glyphs, a glyph with itself
        // included, must kern the same in Common text.
        if (apta && paresDistintos.isEmpty())
            for (const quint16 g : libres)
                for (const quint16 h : libres)
                    QVERIFY(forma.paresIgualesEnComun(g, h));
    }

    void appleShapingOrLegacyKerningAloneLeavesNothing()
    {
        TablasDeForma t;
        // Apple shaping alone makes the face unfit.
        t.aat = true;
        QVERIFY(!FormaDeCara(t).apta());
        t.aat = false;
        // A legacy kern table with no GPOS also makes it unfit.
        t.kern = true;
        QVERIFY(!FormaDeCara(t).apta());
        // A GPOS table without a kerning feature leaves kerning to the legacy table.
        t.gpos = tabla({ { "latn", { 0 } } }, { { "dist", { 0 } } }, { pares(5, 0x0004, 0) });
        QVERIFY(!FormaDeCara(t).apta());
        // A kern feature in GPOS makes the face fit even with the legacy kern flag still set.
        t.gpos = tabla({ { "latn", { 0 } } }, { { "kern", { 0 } } }, { pares(5, 0x0004, 0) });
        QVERIFY(FormaDeCara(t).apta());
    }

    void tablesCutShortOrCorruptLeaveNothingOrReadSafely()
    {
        // A real face's tables cut anywhere or with bytes overwritten: read within their bounds,
        // whatever they say (the sanitizer build checks every read).
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(40);
        // TablasDeForma::de takes the tables from the raw font; the face must have GPOS and be fit
        // for the damage below to test anything.
        const TablasDeForma enteras = TablasDeForma::de(QRawFont::fromFont(f));
        QVERIFY(!enteras.gpos.isEmpty());
        QVERIFY(FormaDeCara(enteras).apta());
        // Fixed seed, so every run damages the same bytes and a failure repeats.
        QRandomGenerator azar(7);
        for (int i = 0; i < 120; ++i) {
            TablasDeForma t = enteras;
            // i % 3 picks the table and i % 2 the damage, so over six rounds each table is both
            // cut and overwritten: gsub is overwritten at i = 0 and cut at i = 3.
            QByteArray& tabla = i % 3 == 0 ? t.gsub : (i % 3 == 1 ? t.gpos : t.gdef);
            if (i % 2)
                tabla.truncate(qsizetype(azar.bounded(int(tabla.size()))));
            else
                for (int k = 0; k < 8; ++k)
                    tabla[qsizetype(azar.bounded(int(tabla.size())))] = char(azar.bounded(256));
            // Construction must stay within bounds as well.
            const FormaDeCara forma(t);
            // 43 first glyphs by 7 times 28 second glyphs by 11; the answers are ignored, only the
            // reads matter.
            for (quint32 g = 0; g < 300; g += 7)
                for (quint32 h = 0; h < 300; h += 11)
                    forma.paresIgualesEnComun(g, h);
        }
    }

    // Columns: the base face, texts laid out first and taught to AvancesPorPares, the text asked
    // of sinCapa, and whether sinCapa must take it.
    void textTakenWithoutLayoutIsItsLayout_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<QStringList>("vistos");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("tomado");

        const QFont dejavu = fuente("DejaVu Sans", -1, false, false);
        const QFont dejavuNegrita = fuente("DejaVu Sans", -1, true, false);
        const QFont liberation = fuente("Liberation Sans", -1, false, false);
        const QFont serif = fuente("Liberation Serif", -1, false, false);
        const QFont dejavuSerif = fuente("DejaVu Serif", -1, false, false);
        const QFont cjk = fuente("Noto Sans CJK SC", -1, false, false);
        const QStringList digitos { QStringLiteral("No. 0123456789") };
        QTest::newRow("digits seen before")
            << dejavuNegrita << digitos << QStringLiteral("No. 4711") << true;
        QTest::newRow("Roman letters seen before")
            << serif << QStringList { QStringLiteral("MDCLXVI") }
            << QStringLiteral("MMMDCCCLXXXVIII") << true;
        QTest::newRow("kerned pairs AV To")
            << dejavuSerif << QStringList { QStringLiteral("AVTRo ") }
            << QStringLiteral("AVATAR To") << true;
        QTest::newRow("accented letters, a middle dot")
            << dejavuSerif << QStringList { QStringLiteral("Héctor Díaz · row 0123456789 seat") }
            << QStringLiteral("Díaz Héctor · 42") << true;
        QTest::newRow("a space and digits kerned in Latin text alone, not together")
            << liberation << QStringList { QStringLiteral("row 0123456789") }
            << QStringLiteral("row 12") << true;
        QTest::newRow("a list item") << liberation
                                     << QStringList { QStringLiteral("Ana García · row 3 seat 17"),
                                            QStringLiteral("row 0123456789") }
                                     << QStringLiteral("Ana García · row 31 seat 9") << true;
        QTest::newRow("the same space before a letter")
            << liberation << QStringList { QStringLiteral("row 0123456789") }
            << QStringLiteral("2 row") << true;
        QTest::newRow("Chinese numerals")
            << cjk << QStringList { QStringLiteral("一二三四五六七八九十百千万") }
            << QStringLiteral("三千二百一") << true;
        // x was never seen, so the text is refused though the rest was.
        QTest::newRow("characters not seen")
            << dejavu << digitos << QStringLiteral("No. 42x") << false;
        // Nothing taught means nothing is taken.
        QTest::newRow("nothing seen") << dejavu << QStringList {} << QStringLiteral("1") << false;
        // Both faces join ffi into one glyph.
        QTest::newRow("ligature ffi")
            << dejavu << QStringList { QStringLiteral("f"), QStringLiteral("i") }
            << QStringLiteral("ffi") << false;
        QTest::newRow("ligature ffi, another face")
            << fuente("P052", -1, false, false)
            << QStringList { QStringLiteral("f"), QStringLiteral("i") } << QStringLiteral("ffi")
            << false;
        // Each character was seen, yet a digit beside Chinese numerals must be refused.
        QTest::newRow("Chinese numerals with a digit")
            << cjk << QStringList { QStringLiteral("一二三"), QStringLiteral("三1") }
            << QStringLiteral("一1") << false;
        QTest::newRow("combining mark")
            << dejavu << QStringList { QStringLiteral("e"), QStringLiteral("e\u0301") }
            << QStringLiteral("e\u0301") << false;
        QTest::newRow("Arabic") << dejavu << QStringList { QStringLiteral("مرحبا") }
                                << QStringLiteral("مرحبا") << false;
        QTest::newRow("tab") << dejavu << QStringList { QStringLiteral("ab") }
                             << QStringLiteral("a\tb") << false;
        // DejaVu Sans draws Chinese through another face, which a run of one face cannot give.
        QTest::newRow("Chinese through a fallback face")
            << dejavu << QStringList { QStringLiteral("一二三") } << QStringLiteral("三二")
            << false;
        QTest::newRow("Latin and Chinese")
            << cjk << QStringList { QStringLiteral("abc"), QStringLiteral("一二三") }
            << QStringLiteral("a一") << false;
        QTest::newRow("Latin and Greek")
            << dejavu << QStringList { QStringLiteral("ab"), QStringLiteral("αβ") }
            << QStringLiteral("aα") << false;
        // 1.5 px of absolute letter spacing: even seen digits are refused.
        QFont espaciada = dejavu;
        espaciada.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        QTest::newRow("letter spacing")
            << espaciada << digitos << QStringLiteral("No. 4711") << false;
        // Capitalization changes the characters drawn, so even a seen NO is refused.
        QFont mayusculas = dejavu;
        mayusculas.setCapitalization(QFont::AllUppercase);
        QTest::newRow("all capitals") << mayusculas << QStringList { QStringLiteral("NOno") }
                                      << QStringLiteral("NO") << false;
        QTest::newRow("fraction slash")
            << dejavu << QStringList { QStringLiteral("12"), QStringLiteral("\u2044") }
            << QStringLiteral("1\u20442") << false;
    }
    void textTakenWithoutLayoutIsItsLayout()
    {
        QFETCH(QFont, base);
        QFETCH(QStringList, vistos);
        QFETCH(QString, texto);
        QFETCH(bool, tomado);
        // Nine checks per row, three resolutions by three pixel sizes, each with a fresh
        // AvancesPorPares so nothing learnt carries between them.
        for (const int dpi : { 300, 600, 1200 }) {
            for (const int tamano : { 9, 40, 173 }) {
                const QImage dispositivo = dispositivoA(dpi);
                QFont f = base;
                f.setPixelSize(tamano);
                // The font resolved for the image, so metrics follow its dpi.
                const QFont enDispositivo(f, &dispositivo);
                AvancesPorPares pares(enDispositivo, &dispositivo);
                // coincide learns from each seen text's own layout in the same device font.
                for (const QString& v : vistos)
                    pares.coincide(*linea(v, enDispositivo), puntos(v));
                FormasDeCaras formas;
                QGlyphRun tramo;
                // -1 marks untouched: a refusal must leave avance at -1 and tramo empty.
                double avance = -1;
                double ascenso = -1;
                const bool sinCapa
                    = pares.sinCapa(puntos(texto), formas, &tramo, &avance, &ascenso);
                const QString donde = QStringLiteral("%1 px at %2 dpi").arg(tamano).arg(dpi);
                if (sinCapa != tomado && tomado) {
                    // Which part of the text is not taken, to tell a row's fault from the code's.
                    for (qsizetype n = 1; n <= texto.size(); ++n)
                        if (!pares.sinCapa(
                                puntos(texto.left(n)), formas, &tramo, &avance, &ascenso))
                            qInfo("not taken from \"%s\" on", qPrintable(texto.left(n)));
                }
                QVERIFY2(sinCapa == tomado, qPrintable(donde));
                if (!sinCapa) {
                    QVERIFY(tramo.isEmpty());
                    QCOMPARE(avance, -1.0);
                    continue;
                }
                QString porque;
                // A taken text must match its layout exactly.
                QVERIFY2(comoSuCapa(texto, enDispositivo, tramo, avance, ascenso, &porque),
                    qPrintable(donde + QStringLiteral(": ") + porque));
            }
        }
    }

    void everyTextTakenWithoutLayoutIsItsLayout_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<int>("dpi");
        QTest::newRow("DejaVu Sans at 600 dpi") << fuente("DejaVu Sans", 11, false, false) << 600;
        QTest::newRow("DejaVu Serif bold italic at 300 dpi")
            << fuente("DejaVu Serif", 20, true, true) << 300;
        QTest::newRow("Liberation Sans at 1200 dpi")
            << fuente("Liberation Sans", 18, false, false) << 1200;
        QTest::newRow("Liberation Serif at 96 dpi")
            << fuente("Liberation Serif", 36, false, false) << 96;
        QTest::newRow("Noto Sans CJK SC at 600 dpi")
            << fuente("Noto Sans CJK SC", 24, false, false) << 600;
        QTest::newRow("P052 at 600 dpi") << fuente("P052", 14, false, false) << 600;
        QTest::newRow("Symbola at 300 dpi") << fuente("Symbola", 14, false, false) << 300;
    }
    void everyTextTakenWithoutLayoutIsItsLayout()
    {
        // Texts made at random of characters that kern, join into ligatures, take marks or
        // another face: each one the run takes without a layout must be its layout.
        QFETCH(QFont, base);
        QFETCH(int, dpi);
        // The device is built once here, for the row's dpi alone.
        const QImage dispositivo = dispositivoA(dpi);
        const QFont enDispositivo(base, &dispositivo);
        const QString caracteres = QStringLiteral(
            "AVTWYLoaeyfilrt.,:-'\" 0123456789éíáóñüÆßœﬁ·«»–—一二三千万ΑΒαβγЖжя№½€\u0301");
        const QList<uint> todos = puntos(caracteres);
        AvancesPorPares pares(enDispositivo, &dispositivo);
        FormasDeCaras formas;
        // Fixed seed, so the same 600 texts come each run.
        QRandomGenerator azar(36);
        int tomados = 0;
        // One AvancesPorPares and one FormasDeCaras serve all 600 texts, so each refused text
        // teaches the ones after it.
        for (int i = 0; i < 600; ++i) {
            QList<uint> t;
            // Lengths 1 to 8: bounded(8) gives 0 to 7.
            const int n = 1 + int(azar.bounded(8));
            for (int k = 0; k < n; ++k)
                t.append(todos[qsizetype(azar.bounded(int(todos.size())))]);
            // uint and char32_t are both 32 bits, so the list's storage reads as the code points
            // sinCapa gets.
            const QString texto
                = QString::fromUcs4(reinterpret_cast<const char32_t*>(t.constData()), t.size());
            QGlyphRun tramo;
            double avance = 0;
            double ascenso = 0;
            if (pares.sinCapa(t, formas, &tramo, &avance, &ascenso)) {
                ++tomados;
                QString porque;
                QVERIFY2(comoSuCapa(texto, enDispositivo, tramo, avance, ascenso, &porque),
                    qPrintable(QStringLiteral("\"%1\": %2").arg(texto, porque)));
            } else {
                // What a run does with a text it lays out: the layout teaches it the characters.
                pares.coincide(*linea(texto, enDispositivo), t);
            }
        }
        // Most short texts of these characters are taken once their characters were seen.
        qInfo("%d of 600 taken without a layout", tomados);
    }
};

// With Qt GUI headers included this starts a GUI application, which QFont, QRawFont and
// QTextLayout need.
QTEST_MAIN(TestFormaDeCara)
#include "tst_forma_de_cara.moc"
