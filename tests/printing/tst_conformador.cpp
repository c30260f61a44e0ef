/*
 * Checks that a Conformador, which shapes a text using the HarfBuzz faces of a CarasHarfBuzz,
 * gives exactly what QTextLayout lays out for the same text, font and device. The result must be
 * one glyph run with the same face, glyph indexes, positions and flags, and the same advance and
 * ascent. Each test first asks conforma. When it declines, the test lays the text out with linea
 * and hands that layout to aprende; when it answers, comoSuCapa compares the answer with a fresh
 * layout. The rows vary fonts, sizes, resolutions, paragraph directions, random and numbered text
 * sequences, advances derived from another size, contextual digits, and font settings for which
 * conforma must decline.
 */
#include "printing/conformador.h"

#include "busqueda_completa.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

#include <memory>

namespace
{

// text laid out on one line in font f, as the print run lays a text out: in a paragraph of the
// painter's direction (a left-to-right one unless said).
std::unique_ptr<QTextLayout> linea(
    const QString& texto, const QFont& f, Qt::LayoutDirection direccion = Qt::LeftToRight)
{
    // The caller owns the layout through the unique_ptr and may dereference it at once, for
    // aprende or for lineAt(0).
    auto l = std::make_unique<QTextLayout>(texto, f);
    QTextOption opcion;
    // NoWrap keeps the whole text on the one line created below, so lineAt(0) holds every glyph
    // however long the text is.
    opcion.setWrapMode(QTextOption::NoWrap);
    opcion.setTextDirection(direccion);
    l->setTextOption(opcion);
    l->setCacheEnabled(true);
    // QTextLayout needs createLine between beginLayout and endLayout; afterwards the single line
    // is final and its runs, advance and ascent can be read.
    l->beginLayout();
    l->createLine();
    l->endLayout();
    return l;
}

// Whether t is texto's layout in f on dispositivo: the same one run of glyphs (face, glyphs,
// places, flags), the same advance (the line's, and the font metrics') and line ascent. (The
// run's bounds, which drawing does not use, are the line's box; the layout's take in what its
// glyphs' outlines overhang.) Says what differs in *porque.
bool comoSuCapa(const QString& texto, const QFont& f, const QPaintDevice* dispositivo,
    const TextoConformado& t, QString* porque, Qt::LayoutDirection direccion = Qt::LeftToRight)
{
    const std::unique_ptr<QTextLayout> l = linea(texto, f, direccion);
    const QList<QGlyphRun> tramos = l->lineAt(0).glyphRuns();
    // The TextoConformado carries a single tramo. A layout split into several runs (by another
    // face, a direction change or a script item) cannot match it, so the split is reported instead
    // of compared.
    if (tramos.size() != 1) {
        *porque = QStringLiteral("the layout has %1 runs").arg(tramos.size());
        return false;
    }
    const QGlyphRun& suyo = tramos.front();
    // Formats each glyph index or position with QDebug into one space-separated string, so a
    // failure shows both sequences side by side.
    const auto lista = [](const auto& l) {
        QStringList s;
        for (const auto& v : l)
            s << QDebug::toString(v);
        return s.join(QLatin1Char(' '));
    };
    // The checks run in a fixed order, so porque names only the first difference. For example, a
    // text with the right glyphs but one shifted position reports "places ...", and later fields
    // are not looked at.
    if (suyo.rawFont() != t.tramo.rawFont())
        *porque = QStringLiteral("another face");
    else if (suyo.glyphIndexes() != t.tramo.glyphIndexes())
        *porque = QStringLiteral("glyphs %1, laid out %2")
                      .arg(lista(t.tramo.glyphIndexes()), lista(suyo.glyphIndexes()));
    else if (suyo.positions() != t.tramo.positions())
        *porque = QStringLiteral("places %1, laid out %2")
                      .arg(lista(t.tramo.positions()), lista(suyo.positions()));
    else if (suyo.flags() != t.tramo.flags())
        *porque = QStringLiteral("other flags");
    else if (l->lineAt(0).horizontalAdvance() != t.avance)
        *porque = QStringLiteral("advance %1, laid out %2")
                      .arg(t.avance, 0, 'g', 17)
                      .arg(l->lineAt(0).horizontalAdvance(), 0, 'g', 17);
    else if (QFontMetricsF(f, dispositivo).horizontalAdvance(texto) != t.avance)
        *porque = QStringLiteral("advance %1, measured %2")
                      .arg(t.avance, 0, 'g', 17)
                      .arg(QFontMetricsF(f, dispositivo).horizontalAdvance(texto), 0, 'g', 17);
    else if (l->lineAt(0).ascent() != t.ascensoLinea)
        *porque = QStringLiteral("another ascent");
    else
        return true;
    // Every mismatch branch falls through to here; only the final else returns true.
    return false;
}

// Sets family, weight and italic only; each test applies its own point or pixel size afterwards.
QFont conPeso(const char* familia, QFont::Weight peso, bool italica = false)
{
    QFont f(QString::fromLatin1(familia));
    f.setWeight(peso);
    f.setItalic(italica);
    return f;
}

// The family of the fixture face whose digits are shaped in context (tests/data/fonts).
QString familiaDeContexto()
{
    // The static initialiser registers the fixture face once per process. If loading fails, the
    // list of families is empty and familia becomes an empty string.
    static const QString familia = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral(TALLIVERO_TEST_DATA "/fonts/digit-context.ttf"));
        const QStringList familias = QFontDatabase::applicationFontFamilies(id);
        return familias.isEmpty() ? QString() : familias.front();
    }();
    return familia;
}

} // namespace

// Texts shaped by HarfBuzz alone are their layouts: every glyph, place and advance.
class TestConformador : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty family would quietly give every contextual-digit row a default face, so the whole
    // case stops here instead.
    void initTestCase() { QVERIFY(!familiaDeContexto().isEmpty()); }

    void shapedAloneIsTheLayout_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<QStringList>("textos");
        // Texts the route must take once warm (the others it may leave to the layout).
        QTest::addColumn<QStringList>("tomados");

        // Kerning pairs, ligatures, combining acute, tilde, overline and double overline, a
        // leading and a trailing space, and a single character.
        const QStringList latinos { QStringLiteral("AVATAR To Ty. Wolf"),
            QStringLiteral("office ffi fl ffl"), QStringLiteral("N.º 000123"),
            QStringLiteral("L'Hôpital «Y» VA"), QStringLiteral("Te\u0301st e\u0301\u0301 n\u0303"),
            QStringLiteral("I\u0305V\u0305MMCCXXXIV"), QStringLiteral("X\u033FL\u0305V\u0305I"),
            QStringLiteral("MMMDCCCLXXXVIII"), QStringLiteral(" lead"), QStringLiteral("trail "),
            QStringLiteral("1") };
        // Greek, Cyrillic, Arabic (including lam-alef), pointed Hebrew, Hebrew with Western
        // digits, Arabic-Indic digits, Latin mixed with Han, and Latin mixed with Greek.
        const QStringList otros { QStringLiteral("Αριθμός ΑΥΤΟ 42"), QStringLiteral("Номер Ъъ 42"),
            QStringLiteral("مرحبا بكم في البيت"), QStringLiteral("لا إله"),
            QStringLiteral("שָׁלוֹם עולם"), QStringLiteral("רחוב 12"), QStringLiteral("رقم ١٢٣"),
            QStringLiteral("abc 一二三"), QStringLiteral("aα") };
        const QStringList han { QStringLiteral("壹万贰仟叁佰肆拾伍"),
            QStringLiteral("一千二百三十四"), QStringLiteral("壱萬弐千参百"),
            QStringLiteral("〇一二"), QStringLiteral("第３号") };
        const QStringList devanagari { QStringLiteral("क्षत्रिय संख्या १२३"),
            QStringLiteral("हिन्दी श्री द्व"), QStringLiteral("कि की कु") };
        const QStringList thai { QStringLiteral("หมายเลข ๑๒๓"), QStringLiteral("กิ่ง น้ำ ที่"),
            QStringLiteral("สวัสดีครับ") };

        const auto fila
            = [&](const char* nombre, const QFont& f, const QStringList& textos,
                  const QStringList& tomados) { QTest::newRow(nombre) << f << textos << tomados; };
        const QStringList todoLatino = latinos;
        // For DejaVu Sans every Latin text and the first five others must be taken. The Hebrew
        // with digits, the Arabic digits, the Han mix and "aα" may be declined.
        fila("DejaVu Sans", conPeso("DejaVu Sans", QFont::Normal), latinos + otros,
            latinos + QStringList { otros[0], otros[1], otros[2], otros[3], otros[4] });
        fila("DejaVu Sans ExtraLight", conPeso("DejaVu Sans", QFont::ExtraLight), latinos + otros,
            { latinos[0], latinos[2], otros[0] });
        fila("DejaVu Serif bold italic", conPeso("DejaVu Serif", QFont::Bold, true),
            latinos + otros, { latinos[0], latinos[1], otros[0], otros[1] });
        fila("Liberation Sans", conPeso("Liberation Sans", QFont::Normal), latinos + otros,
            { latinos[0], latinos[3], otros[0], otros[1], otros[4] });
        fila("Liberation Serif bold", conPeso("Liberation Serif", QFont::Bold), latinos + otros,
            { latinos[0], latinos[3] });
        // Latin texts are mixed into the CJK row, but only three of the Han texts are required.
        fila("Noto Sans CJK SC", conPeso("Noto Sans CJK SC", QFont::Normal), han + latinos,
            { han[0], han[1], han[3] });
        fila("Noto Serif CJK JP bold", conPeso("Noto Serif CJK JP", QFont::Bold), han,
            { han[2], han[3] });
        // The Devanagari and Thai rows require every one of their texts.
        fila(
            "Lohit Devanagari", conPeso("Lohit Devanagari", QFont::Normal), devanagari, devanagari);
        fila("Garuda", conPeso("Garuda", QFont::Normal), thai, thai);
        // The fixture face must take "12", "0123456789" and "112 74 7412"; it may decline "21" and
        // "1 2".
        fila("digits shaped in context", QFont(familiaDeContexto()),
            { QStringLiteral("12"), QStringLiteral("0123456789"), QStringLiteral("112 74 7412"),
                QStringLiteral("21"), QStringLiteral("1 2") },
            { QStringLiteral("12"), QStringLiteral("0123456789"), QStringLiteral("112 74 7412") });
        Q_UNUSED(todoLatino);
    }
    void shapedAloneIsTheLayout()
    {
        QFETCH(QFont, base);
        QFETCH(QStringList, textos);
        QFETCH(QStringList, tomados);
        // A single CarasHarfBuzz is passed to every Conformador built in this test function.
        auto caras = std::make_shared<CarasHarfBuzz>();
        // Two directions × three resolutions × five point sizes give 30 Conformadores per row,
        // each warmed from scratch.
        for (const Qt::LayoutDirection direccion : { Qt::LeftToRight, Qt::RightToLeft })
            for (const int dpi : { 96, 600, 1200 }) {
                const QImage dispositivo = dispositivoA(dpi);
                for (const double puntos : { 4.0, 9.5, 23.0, 72.0, 200.0 }) {
                    QFont f = base;
                    f.setPointSizeF(puntos);
                    // Binding the font to the image makes its pixel size follow the device's dpi.
                    // For example, 9.5 pt at 600 dpi is 9.5 × 600 / 72 ≈ 79.2 px.
                    const QFont enDispositivo(f, &dispositivo);
                    Conformador conformador(enDispositivo, direccion, caras);
                    const QString donde
                        = QStringLiteral("%1 pt at %2 dpi%3")
                              .arg(puntos)
                              .arg(dpi)
                              .arg(direccion == Qt::RightToLeft ? QStringLiteral(", right to left")
                                                                : QString());
                    // As a run goes: a text not taken is laid out, and the layout teaches; three
                    // rounds warm every table.
                    for (int vuelta = 0; vuelta < 3; ++vuelta) {
                        for (const QString& texto : textos) {
                            const std::optional<TextoConformado> t = conformador.conforma(texto);
                            // A declined text passes in rounds 0 and 1. From round 2 on, a text
                            // listed in tomados must be taken, except in a right-to-left
                            // paragraph.
                            if (!t) {
                                // In a paragraph of the other direction, a text is one item
                                // only between strong characters: those rows may be laid out.
                                QVERIFY2(vuelta < 2 || !tomados.contains(texto)
                                        || direccion == Qt::RightToLeft,
                                    qPrintable(QStringLiteral("\"%1\" not taken at %2")
                                                   .arg(texto, donde)));
                                // What aprende learns is the same layout comoSuCapa would build,
                                // and continue skips the comparison for this text.
                                conformador.aprende(texto, *linea(texto, enDispositivo, direccion));
                                continue;
                            }
                            QString porque;
                            // The check repeats in every round, so an answer must stay right as
                            // more texts are learnt.
                            QVERIFY2(comoSuCapa(texto, enDispositivo, &dispositivo, *t, &porque,
                                         direccion),
                                qPrintable(
                                    QStringLiteral("\"%1\" at %2: %3").arg(texto, donde, porque)));
                        }
                    }
                }
            }
    }

    void everyTextTakenIsItsLayout_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("caracteres");
        // The pool mixes kerning capitals, the fi ligature, combining marks, Greek, Cyrillic and
        // symbols; random texts drawn from it combine them freely.
        const QString latinos = QStringLiteral(
            "AVTWYLoaeyfilrt.,:-'\" 0123456789éíáóñüÆßœﬁ·«»–—ΑΒαβγЖжя№½€\u0301\u0305\u033F");
        QTest::newRow("DejaVu Sans at 600 dpi")
            << fuente("DejaVu Sans", 11, false, false) << 600 << latinos;
        QTest::newRow("DejaVu Serif bold italic at 300 dpi")
            << fuente("DejaVu Serif", 20, true, true) << 300 << latinos;
        QTest::newRow("Liberation Sans at 1200 dpi")
            << fuente("Liberation Sans", 18, false, false) << 1200 << latinos;
        QTest::newRow("P052 at 96 dpi") << fuente("P052", 36, false, false) << 96 << latinos;
        // Arabic and Hebrew are still set in a left-to-right paragraph here, like every row of
        // this test.
        QTest::newRow("DejaVu Sans Arabic and Hebrew at 600 dpi")
            << fuente("DejaVu Sans", 14, false, false) << 600
            << QStringLiteral("مرحبكلإاةىيئ بمنت\u064E\u0651שלוםעבר\u05B8\u05BC .,:-");
        QTest::newRow("Noto Sans CJK SC at 600 dpi")
            << fuente("Noto Sans CJK SC", 24, false, false) << 600
            << QStringLiteral("一二三四五六七八九十百千万壹贰叁拾佰仟〇零 ，。「」々ー");
        QTest::newRow("Lohit Devanagari at 600 dpi")
            << fuente("Lohit Devanagari", 16, false, false) << 600
            << QStringLiteral("कखगघचजटडतदनपबमयरलवशसहक्षत्र\u094D\u093F\u0940\u0941\u0902\u0901 १२३।");
        QTest::newRow("Garuda at 600 dpi")
            << fuente("Garuda", 16, false, false) << 600
            << QStringLiteral("กขคงจฉชซญดตถทนบปผพฟมยรลวสหอฮ"
                              "\u0E31\u0E34\u0E35\u0E48\u0E49\u0E33\u0E38 ๑๒๓");
        QFont digitos(familiaDeContexto());
        digitos.setPointSizeF(16);
        QTest::newRow("digits shaped in context at 600 dpi")
            << digitos << 600 << QStringLiteral("0123456789 ");
    }
    void everyTextTakenIsItsLayout()
    {
        // Texts made at random of characters that kern, join into ligatures and conjuncts, take
        // marks, reorder or another face: each one the route takes must be its layout.
        QFETCH(QFont, base);
        QFETCH(int, dpi);
        QFETCH(QString, caracteres);
        // This image is the paint device whose resolution both the font and comoSuCapa's metrics
        // use.
        const QImage dispositivo = dispositivoA(dpi);
        const QFont enDispositivo(base, &dispositivo);
        // Working in code points makes each random pick a whole character.
        const QList<uint> todos = caracteres.toUcs4();
        Conformador conformador(enDispositivo, Qt::LeftToRight, std::make_shared<CarasHarfBuzz>());
        // The fixed seed 43 makes the 1200 texts the same on every run, so a reported failing text
        // can be reproduced.
        QRandomGenerator azar(43);
        int tomados = 0;
        QList<uint> t;
        for (int i = 0; i < 1200; ++i) {
            // The first half new texts; the second half texts that begin as the one before
            // them, as the numbers of a run do, and end otherwise.
            t.resize(i < 600 ? 0 : qsizetype(azar.bounded(int(t.size()) + 1)));
            // bounded(9) returns 0 to 8, so each text gains 1 to 9 new characters.
            const int n = 1 + int(azar.bounded(9));
            for (int k = 0; k < n; ++k)
                t.append(todos[qsizetype(azar.bounded(int(todos.size())))]);
            const QString texto
                = QString::fromUcs4(reinterpret_cast<const char32_t*>(t.constData()), t.size());
            if (const std::optional<TextoConformado> r = conformador.conforma(texto)) {
                ++tomados;
                QString porque;
                QVERIFY2(comoSuCapa(texto, enDispositivo, &dispositivo, *r, &porque),
                    qPrintable(QStringLiteral("\"%1\": %2").arg(texto, porque)));
            } else {
                conformador.aprende(texto, *linea(texto, enDispositivo));
            }
        }
        // Most texts of one script and direction are taken once it was learnt.
        qInfo("%d taken", tomados);
        // Requiring more than 200 of 1200 taken means a Conformador that declined everything
        // fails, even though it would never produce a wrong comparison.
        QVERIFY2(tomados > 200, qPrintable(QString::number(tomados)));
    }

    void numberedTextsAreTheirLayouts_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<QString>("prefijo");
        QTest::addColumn<QString>("sufijo");
        QTest::newRow("DejaVu Sans")
            << fuente("DejaVu Sans", 11, false, false) << QStringLiteral("No. ") << QString();
        QTest::newRow("Liberation Serif bold italic")
            << fuente("Liberation Serif", 20, true, true) << QStringLiteral("AVA 7") << QString();
        QTest::newRow("Lohit Devanagari") << fuente("Lohit Devanagari", 16, false, false)
                                          << QStringLiteral("क्रमांक संख्या ") << QString();
        // A vowel sign after the number tests that the shaped text after the digits still matches.
        QTest::newRow("Lohit Devanagari, a vowel sign after") << fuente("Lohit Devanagari", 16,
            false, false) << QStringLiteral("क्रम ") << QStringLiteral(" कि");
        QTest::newRow("Garuda") << fuente("Garuda", 16, false, false) << QStringLiteral("หมายเลขที่ ")
                                << QStringLiteral(" น้ำ");
        QFont digitos(familiaDeContexto());
        digitos.setPointSizeF(16);
        QTest::newRow("digits shaped in context") << digitos << QString() << QString();
        // With prefix "1", the number 2 gives "12 4", where the fixture draws the leading 1 as a
        // 7.
        QTest::newRow("digits shaped in context, after a 1")
            << digitos << QStringLiteral("1") << QStringLiteral(" 4");
    }
    void numberedTextsAreTheirLayouts()
    {
        // A run's numbers: each text begins as the one before it and ends otherwise, in steps of
        // one and in jumps, in Western and in the script's own digits.
        QFETCH(QFont, base);
        QFETCH(QString, prefijo);
        QFETCH(QString, sufijo);
        const QImage dispositivo = dispositivoA(600);
        const QFont enDispositivo(base, &dispositivo);
        Conformador conformador(enDispositivo, Qt::LeftToRight, std::make_shared<CarasHarfBuzz>());
        // Values 0 to 259 step by one; the jumps that follow change several digits at once or add
        // one, as from 99999 to 100000.
        QList<qint64> numeros;
        for (qint64 n = 0; n < 260; ++n)
            numeros << n;
        numeros << 7412 << 7413 << 1212 << 1221 << 99999 << 100000 << 2 << 12 << 124 << 74;
        int tomados = 0;
        // The second pass uses the script's own digits only for Lohit Devanagari; every other font
        // repeats its Western digits, now warm.
        for (const bool propias : { false, true }) {
            for (const qint64 n : numeros) {
                QString cifras = QString::number(n);
                if (propias && base.family() == QStringLiteral("Lohit Devanagari"))
                    for (QChar& c : cifras)
                        c = QChar(0x0966 + c.digitValue());
                const QString texto = prefijo + cifras + sufijo;
                if (const std::optional<TextoConformado> r = conformador.conforma(texto)) {
                    ++tomados;
                    QString porque;
                    QVERIFY2(comoSuCapa(texto, enDispositivo, &dispositivo, *r, &porque),
                        qPrintable(QStringLiteral("\"%1\": %2").arg(texto, porque)));
                } else {
                    conformador.aprende(texto, *linea(texto, enDispositivo));
                }
            }
        }
        // numeros holds 270 values and the two passes make 540 texts, so more than 270 must be
        // taken.
        QVERIFY2(tomados > numeros.size(), qPrintable(QString::number(tomados)));
    }

    void advanceFromAnotherSizeIsTheLayout_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<QStringList>("textos");
        // When alguno is false, a row may legitimately derive no advance at all.
        QTest::addColumn<bool>("alguno"); // some advance is derived
        const QStringList latinos { QStringLiteral("0123456789"), QStringLiteral("No. 4711"),
            QStringLiteral("AVATAR To Ty"), QStringLiteral("office ffi"), QStringLiteral("2 of 17"),
            QStringLiteral("MMMMCCXII\u0305"), QStringLiteral("Ωμέγα Жя") };
        QTest::newRow("DejaVu Sans") << conPeso("DejaVu Sans", QFont::Normal) << latinos << true;
        QTest::newRow("DejaVu Sans ExtraLight")
            << conPeso("DejaVu Sans", QFont::ExtraLight) << latinos << true;
        QTest::newRow("Liberation Serif bold")
            << conPeso("Liberation Serif", QFont::Bold) << latinos << true;
        QTest::newRow("Noto Sans CJK SC")
            << conPeso("Noto Sans CJK SC", QFont::Normal)
            << QStringList { QStringLiteral("壹仟贰佰叁拾肆"), QStringLiteral("第一二三号"),
                   QStringLiteral("〇一二") }
            << true;
        QTest::newRow("DejaVu Sans Arabic")
            << conPeso("DejaVu Sans", QFont::Normal)
            << QStringList { QStringLiteral("مرحبا"), QStringLiteral("لا إله") } << false;
        QTest::newRow("Lohit Devanagari")
            << conPeso("Lohit Devanagari", QFont::Normal)
            << QStringList { QStringLiteral("क्षत्रिय"), QStringLiteral("नमस्ते") } << false;
        QTest::newRow("Garuda") << conPeso("Garuda", QFont::Normal)
                                << QStringList { QStringLiteral("สวัสดี"), QStringLiteral("กขค") }
                                << false;
        QTest::newRow("digits shaped in context")
            << QFont(familiaDeContexto())
            << QStringList { QStringLiteral("12"), QStringLiteral("124"), QStringLiteral("74"),
                   QStringLiteral("0"), QStringLiteral("1 2") }
            << false;
    }
    void advanceFromAnotherSizeIsTheLayout()
    {
        // A text shaped at one pixel size; its advance at others, derived from that shaping
        // where the shaper gives it, must be the layout's there.
        QFETCH(QFont, base);
        QFETCH(QStringList, textos);
        QFETCH(bool, alguno);
        const QImage dispositivo = dispositivoA(600);
        auto caras = std::make_shared<CarasHarfBuzz>();
        const QList<int> tamanos { 5, 8, 31, 32, 33, 100, 101, 250, 1000 };
        // Each Conformador lives behind a unique_ptr, so the references passed to avanceDesde stay
        // valid even if the vector reallocates.
        std::vector<std::unique_ptr<Conformador>> conformadores;
        std::vector<QFont> fuentes;
        for (const int t : tamanos) {
            QFont f = base;
            f.setPixelSize(t);
            fuentes.emplace_back(f, &dispositivo);
            conformadores.push_back(
                std::make_unique<Conformador>(fuentes.back(), Qt::LeftToRight, caras));
            // Warms each size once: a declined text is learnt, and nothing is compared yet.
            for (const QString& texto : textos)
                if (!conformadores.back()->conforma(texto))
                    conformadores.back()->aprende(texto, *linea(texto, fuentes.back()));
        }
        int derivados = 0;
        for (const QString& texto : textos)
            for (size_t i = 0; i < conformadores.size(); ++i) {
                // Only a size whose Conformador takes the text can serve as the source of a
                // derivation.
                if (!conformadores[i]->conforma(texto))
                    continue;
                // j runs over every size, including i itself.
                for (size_t j = 0; j < conformadores.size(); ++j) {
                    const std::optional<double> a
                        = conformadores[j]->avanceDesde(texto, *conformadores[i]);
                    // An empty result means no advance is derived for this pair; it is neither
                    // counted nor checked.
                    if (!a)
                        continue;
                    ++derivados;
                    // The reference is a fresh layout at the target size, compared as an exact
                    // double.
                    const double suyo = linea(texto, fuentes[j])->lineAt(0).horizontalAdvance();
                    QVERIFY2(*a == suyo,
                        qPrintable(QStringLiteral("\"%1\" from %2 px at %3 px: %4, laid out %5")
                                       .arg(texto)
                                       .arg(tamanos[qsizetype(i)])
                                       .arg(tamanos[qsizetype(j)])
                                       .arg(*a, 0, 'g', 17)
                                       .arg(suyo, 0, 'g', 17)));
                }
            }
        qInfo("%d advances derived", derivados);
        if (alguno)
            QVERIFY(derivados > 0);
    }

    void contextualDigitsAreShaped()
    {
        // "1" before "2" is drawn as "7", and "7" before "4" kerned: the glyphs are the shaped
        // ones, not the characters' own.
        QFont f(familiaDeContexto());
        f.setPixelSize(100);
        const QImage dispositivo = dispositivoA(600);
        const QFont enDispositivo(f, &dispositivo);
        Conformador conformador(enDispositivo, Qt::LeftToRight, std::make_shared<CarasHarfBuzz>());
        // Only "0" is learnt, yet "124" must be taken right away without being learnt itself.
        conformador.aprende(QStringLiteral("0"), *linea(QStringLiteral("0"), enDispositivo));
        const std::optional<TextoConformado> t = conformador.conforma(QStringLiteral("124"));
        QVERIFY(t);
        const QRawFont cara = t->tramo.rawFont();
        // glyphIndexesForString gives each character's own glyph, so "124" must shape to the
        // glyphs of "724": only the 1 is replaced.
        const QList<quint32> propios = cara.glyphIndexesForString(QStringLiteral("724"));
        QCOMPARE(t->tramo.glyphIndexes(), propios);
        QString porque;
        QVERIFY2(comoSuCapa(QStringLiteral("124"), enDispositivo, &dispositivo, *t, &porque),
            qPrintable(porque));
    }

    // Each row is a text or font setting for which conforma must keep declining.
    void textsHarfBuzzIsNotAskedAloneFor_data()
    {
        QTest::addColumn<QFont>("base");
        QTest::addColumn<QString>("texto");
        const QFont dejavu(QStringLiteral("DejaVu Sans"));
        QFont espaciada = dejavu;
        // Absolute letter spacing of 1.5 is added after every character.
        espaciada.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
        QFont mayusculas = dejavu;
        mayusculas.setCapitalization(QFont::AllUppercase);
        QFont subrayada = dejavu;
        subrayada.setUnderline(true);
        QTest::newRow("Latin and Chinese") << dejavu << QStringLiteral("abc 一二三");
        QTest::newRow("a fallback face") << dejavu << QStringLiteral("一二三");
        QTest::newRow("digits in right-to-left text") << dejavu << QStringLiteral("רחוב 12");
        QTest::newRow("Arabic digits") << dejavu << QStringLiteral("رقم ١٢٣");
        QTest::newRow("brackets in right-to-left text") << dejavu << QStringLiteral("(שלום)");
        QTest::newRow("a tab") << dejavu << QStringLiteral("a\tb");
        QTest::newRow("a soft hyphen") << dejavu << QStringLiteral("ab\u00ADc");
        QTest::newRow("a joiner") << dejavu << QStringLiteral("a\u200Db");
        QTest::newRow("a variation selector") << dejavu << QStringLiteral("a\uFE0F");
        QTest::newRow("letter spacing") << espaciada << QStringLiteral("AVATAR");
        QTest::newRow("all capitals") << mayusculas << QStringLiteral("avatar");
        QTest::newRow("underline") << subrayada << QStringLiteral("AVATAR");
    }
    void textsHarfBuzzIsNotAskedAloneFor()
    {
        QFETCH(QFont, base);
        QFETCH(QString, texto);
        const QImage dispositivo = dispositivoA(600);
        QFont f = base;
        f.setPixelSize(60);
        const QFont enDispositivo(f, &dispositivo);
        Conformador conformador(enDispositivo, Qt::LeftToRight, std::make_shared<CarasHarfBuzz>());
        // Two rounds check that the text is still declined after its own layout has been learnt
        // once.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            QVERIFY(!conformador.conforma(texto));
            conformador.aprende(texto, *linea(texto, enDispositivo));
        }
    }
};

QTEST_MAIN(TestConformador)
#include "tst_conformador.moc"
