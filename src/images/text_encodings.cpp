/*
 * Turns the text of a metafile's fonts into Unicode and decides which font draws it. decodeCharset
 * runs the bytes through iconv from the code page that codePage picks for a LOGFONT character set.
 * symbolText rewrites Symbol-font codes through the fixed kSymbol table. fontInstalled and
 * needsOwnFont answer questions about font families. The only shared state is fontInstalled's
 * process-wide cache, which its own mutex guards.
 */
#include "images/text_encodings.h"

#include <QFont>
#include <QFontInfo>
#include <QHash>

#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace
{

// Maps a character-set value to an iconv encoding name. Any value not listed falls to CP1252, so
// 204 gives "CP1251" and 5 gives "CP1252"; the symbol set 2 has no case of its own.
const char* codePage(int charset)
{
    switch (charset) {
    case 77:
        return "MACINTOSH";
    case 128:
        return "CP932";
    case 129:
        return "CP949";
    case 130:
        return "JOHAB";
    case 134:
        return "GBK";
    case 136:
        return "BIG5";
    case 161:
        return "CP1253";
    case 162:
        return "CP1254";
    case 163:
        return "CP1258";
    case 177:
        return "CP1255";
    case 178:
        return "CP1256";
    case 186:
        return "CP1257";
    case 204:
        return "CP1251";
    case 222:
        return "CP874";
    case 238:
        return "CP1250";
    case 255:
        return "CP437";
    default:
        return "CP1252";
    }
}

// Codes 0x20 to 0xFE of the Symbol font; 0 where the font has no glyph.
constexpr std::array<char16_t, 0xFF - 0x20> kSymbol = {
    // 0x20
    0x0020,
    0x0021,
    0x2200,
    0x0023,
    0x2203,
    0x0025,
    0x0026,
    0x220B,
    0x0028,
    0x0029,
    0x2217,
    0x002B,
    0x002C,
    0x2212,
    0x002E,
    0x002F,
    // 0x30
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    // 0x40
    0x2245,
    0x0391,
    0x0392,
    0x03A7,
    0x0394,
    0x0395,
    0x03A6,
    0x0393,
    0x0397,
    0x0399,
    0x03D1,
    0x039A,
    0x039B,
    0x039C,
    0x039D,
    0x039F,
    // 0x50
    0x03A0,
    0x0398,
    0x03A1,
    0x03A3,
    0x03A4,
    0x03A5,
    0x03C2,
    0x03A9,
    0x039E,
    0x03A8,
    0x0396,
    0x005B,
    0x2234,
    0x005D,
    0x22A5,
    0x005F,
    // 0x60
    0x203E,
    0x03B1,
    0x03B2,
    0x03C7,
    0x03B4,
    0x03B5,
    0x03C6,
    0x03B3,
    0x03B7,
    0x03B9,
    0x03D5,
    0x03BA,
    0x03BB,
    0x03BC,
    0x03BD,
    0x03BF,
    // 0x70
    0x03C0,
    0x03B8,
    0x03C1,
    0x03C3,
    0x03C4,
    0x03C5,
    0x03D6,
    0x03C9,
    0x03BE,
    0x03C8,
    0x03B6,
    0x007B,
    0x007C,
    0x007D,
    0x223C,
    0,
    // 0x80 - 0x9F: no glyphs
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0xA0
    0x20AC,
    0x03D2,
    0x2032,
    0x2264,
    0x2044,
    0x221E,
    0x0192,
    0x2663,
    0x2666,
    0x2665,
    0x2660,
    0x2194,
    0x2190,
    0x2191,
    0x2192,
    0x2193,
    // 0xB0
    0x00B0,
    0x00B1,
    0x2033,
    0x2265,
    0x00D7,
    0x221D,
    0x2202,
    0x2022,
    0x00F7,
    0x2260,
    0x2261,
    0x2248,
    0x2026,
    0x23D0,
    0x23AF,
    0x21B5,
    // 0xC0
    0x2135,
    0x2111,
    0x211C,
    0x2118,
    0x2297,
    0x2295,
    0x2205,
    0x2229,
    0x222A,
    0x2283,
    0x2287,
    0x2284,
    0x2282,
    0x2286,
    0x2208,
    0x2209,
    // 0xD0
    0x2220,
    0x2207,
    0x00AE,
    0x00A9,
    0x2122,
    0x220F,
    0x221A,
    0x22C5,
    0x00AC,
    0x2227,
    0x2228,
    0x21D4,
    0x21D0,
    0x21D1,
    0x21D2,
    0x21D3,
    // 0xE0
    0x25CA,
    0x2329,
    0x00AE,
    0x00A9,
    0x2122,
    0x2211,
    0x239B,
    0x239C,
    0x239D,
    0x23A1,
    0x23A2,
    0x23A3,
    0x23A7,
    0x23A8,
    0x23A9,
    0x23AA,
    // 0xF0
    0,
    0x232A,
    0x222B,
    0x2320,
    0x23AE,
    0x2321,
    0x239E,
    0x239F,
    0x23A0,
    0x23A4,
    0x23A5,
    0x23A6,
    0x23AB,
    0x23AC,
    0x23AD,
};

} // namespace

// Converts in rounds. Each iconv call fills out from its start, the UTF-16 units it wrote are
// appended to text, and the loop ends once iconv reports the whole remaining input converted.
// Empty input returns an empty string without opening iconv.
QString decodeCharset(const QByteArray& bytes, int charset)
{
    if (bytes.isEmpty())
        return {};
    iconv_t cd = iconv_open("UTF-16LE", codePage(charset));
    // An encoding that this iconv does not know degrades to Latin-1, one character per byte,
    // instead of failing.
    if (cd == iconv_t(-1))
        return QString::fromLatin1(bytes);
    QString text;
    // Room for four output bytes per input byte plus slack. If a round still fills it, the E2BIG
    // branch has already moved its contents into text and goes on.
    QByteArray out(4 * bytes.size() + 8, '\0');
    // iconv's signature takes a non-const input pointer; it reads through it and advances in and
    // inLeft past what it consumed.
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* to = out.data();
        size_t outLeft = size_t(out.size());
        const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
        // (out.size() − outLeft) is the number of bytes written this round, and halving it gives
        // UTF-16 units: 6 bytes written means 3 units appended.
        text += QString::fromUtf16(reinterpret_cast<const char16_t*>(out.constData()),
            qsizetype((size_t(out.size()) - outLeft) / 2));
        if (done != size_t(-1))
            break;
        // E2BIG means only the output buffer ran out. The input is intact, so the next round
        // resumes where iconv stopped.
        if (errno == E2BIG)
            continue;
        // A byte that starts no character, or a character cut off at the end.
        text += QChar(QChar::ReplacementCharacter);
        // Skipping a single byte lets conversion resume. In a two-byte code page, a lead byte left
        // alone at the end gives one U+FFFD, and the following byte is then tried on its own.
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return text;
}

// Each UTF-16 unit is handled on its own. For example, U+F061 is first brought down to 0x61 and
// then read from kSymbol at index 0x61 − 0x20 = 0x41.
QString symbolText(const QString& codes)
{
    QString text;
    text.reserve(codes.size());
    for (const QChar c : codes) {
        char16_t code = c.unicode();
        if (code >= 0xF020 && code <= 0xF0FE)
            code -= 0xF000;
        // Codes outside 0x20–0xFE are kept as they are. Inside that range, a zero entry keeps the
        // shifted code, so U+F080 comes out as U+0080.
        const char16_t mapped = code >= 0x20 && code <= 0xFE ? kSymbol[code - 0x20] : code;
        text += QChar(mapped ? mapped : code);
    }
    return text;
}

bool fontInstalled(const QString& family)
{
    // Answers are cached for the life of the process, keyed by the case-folded name. "ARIAL" and
    // "Arial" therefore share one entry, and a family installed after its first query keeps its
    // first answer.
    static QHash<QString, bool> known;
    static std::mutex guard; // metafiles are drawn on worker threads
    const std::lock_guard<std::mutex> lock(guard);
    const QString key = family.toCaseFolded();
    const auto found = known.constFind(key);
    if (found != known.cend())
        return *found;
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    // QFontInfo reports the family the font database actually resolved. A name that differs from
    // the request, ignoring case, counts as not installed.
    const bool installed = QFontInfo(font).family().compare(family, Qt::CaseInsensitive) == 0;
    known.insert(key, installed);
    return installed;
}

// Symbol is tested first, so it never needs its own font even under charset 2. Any other family
// with charset 2 does, and so does each listed picture font under any charset, compared without
// regard to case.
bool needsOwnFont(const QString& family, int charset)
{
    if (family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return false;
    if (charset == kSymbolCharset)
        return true;
    // Files name these fonts with the default character set too.
    static const char* const pictureFonts[] = { "Wingdings", "Wingdings 2", "Wingdings 3",
        "Webdings", "Marlett", "ZapfDingbats", "Zapf Dingbats", "MT Extra" };
    for (const char* name : pictureFonts)
        if (family.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
