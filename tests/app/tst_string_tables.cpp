/*
 * Checks the program's two text tables against a fixture and against each other. The global
 * idiomaCastellano picks which table textoIdioma and messageText read at each call, so tests set
 * it just before a lookup, and cleanup puts it back to false so no test inherits Spanish. The
 * fixture gives a key, a Spanish text and an English text per line, separated by tabs and written
 * with C escapes. Other checks cover the two keys kept out of the fixture, keys that must stay
 * absent, and the texts of every Message.
 */
#include "app/string_tables.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace
{

// Undoes the C escapes of the fixture: \r \n \" \\.
QString unescape(QString quoted)
{
    quoted = quoted.mid(1, quoted.size() - 2);
    QString out;
    for (qsizetype i = 0; i < quoted.size(); ++i) {
        // A backslash that is the last character has nothing after it to escape, so the else
        // branch copies it as it stands.
        if (quoted[i] == QLatin1Char('\\') && i + 1 < quoted.size()) {
            const QChar next = quoted[++i];
            out += next == QLatin1Char('r') ? QChar(u'\r')
                : next == QLatin1Char('n')  ? QChar(u'\n')
                                            : next;
        } else {
            out += quoted[i];
        }
    }
    return out;
}

} // namespace

class TestStringTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { idiomaCastellano = false; }

    void listedTexts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("spanish");
        QTest::addColumn<QString>("english");
        QFile file(QStringLiteral(TALLIVERO_TEST_DATA "/app/string_tables.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting on newline alone leaves an empty last entry when the file ends with one; the
        // empty check below drops it along with blank lines and # comment lines.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            // Every data line must hold exactly key, Spanish and English; a stray tab in a text
            // makes the whole data function fail.
            QCOMPARE(fields.size(), 3);
            // toInt gives 0 for a key field that is not a number.
            const int key = fields[0].toInt();
            QTest::addRow("key %d", key) << key << unescape(fields[1]) << unescape(fields[2]);
        }
    }

    void listedTexts()
    {
        QFETCH(int, key);
        QFETCH(QString, spanish);
        QFETCH(QString, english);
        // One row reads both languages for the same key, switching the global between the two
        // lookups.
        idiomaCastellano = true;
        QCOMPARE(textoIdioma(key), spanish);
        idiomaCastellano = false;
        QCOMPARE(textoIdioma(key), english);
    }

    void bothTablesHoldTheSameKeys()
    {
        // 138 listed texts plus the help-reader note (77) and the web address (146).
        QCOMPARE(textosCastellano().size(), 140);
        QCOMPARE(textosIngles().size(), 140);
        // Equal sizes, plus every Spanish key being found in the English table, means the two key
        // sets are the same; a missing key is printed.
        for (auto it = textosCastellano().cbegin(); it != textosCastellano().cend(); ++it)
            QVERIFY2(textosIngles().contains(it.key()), qPrintable(QString::number(it.key())));
    }

    void chosenTexts()
    {
        idiomaCastellano = true;
        // In Spanish, key 77 is a multi-line note with a quoted example and then a web address,
        // while the English text is one short line.
        const QString spanishNote = textoIdioma(77);
        QVERIFY(spanishNote.startsWith(QStringLiteral(
            "Para poder acceder al documento de ayuda es necesario tener instalado algún programa "
            "lector de archivos PDF.\r\n\r\nPor ejemplo: \"")));
        QVERIFY(spanishNote.contains(QStringLiteral("\"\r\nhttps://")));
        // The web address differs by language, so the Spanish one is kept before switching.
        const QString spanishSite = textoIdioma(146);
        idiomaCastellano = false;
        QCOMPARE(textoIdioma(77), QStringLiteral("Can't open PDF Reader."));
        QVERIFY(textoIdioma(146).startsWith(QStringLiteral("https://")));
        QVERIFY(textoIdioma(146) != spanishSite);
    }

    void absentKeysAreEmpty_data()
    {
        QTest::addColumn<int>("key");
        // Gaps between used keys, keys past the highest, a negative key and both int extremes must
        // all give an empty string in either language.
        for (int key : { 25, 37, 122, 130, 131, 132, 133, 144, 145, 147, 155, 158, 159, 1000, -1,
                 std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
            QTest::addRow("%d", key) << key;
    }

    void absentKeysAreEmpty()
    {
        QFETCH(int, key);
        for (bool spanish : { true, false }) {
            idiomaCastellano = spanish;
            QVERIFY(textoIdioma(key).isEmpty());
            // The second lookup checks that asking for an absent key leaves no value behind for
            // the next lookup.
            QVERIFY(textoIdioma(key).isEmpty());
        }
    }

    // Every message has a text in each language, the two differ, and both take the same
    // arguments: a message added to one language only, or an argument lost in translation, fails.
    void everyMessageHasBothTexts()
    {
        const QList<Message> all = allMessages();
        QVERIFY(all.size() >= 30);
        // The list must start at SpoolerUnanswered and end at kLastMessage.
        QCOMPARE(all.constFirst(), Message::SpoolerUnanswered);
        QCOMPARE(all.constLast(), kLastMessage);
        const QRegularExpression argument(QStringLiteral("%[1-9]"));
        // Collects the distinct %1 to %9 placeholders, sorted: "%2 of %1, %2" gives %1 and %2, so
        // a translation may reorder or repeat arguments but may not drop or add one.
        const auto arguments = [&argument](const QString& text) {
            QStringList found;
            for (auto it = argument.globalMatch(text); it.hasNext();)
                found << it.next().captured(0);
            found.sort();
            found.removeDuplicates();
            return found;
        };
        for (const Message message : all) {
            idiomaCastellano = true;
            const QString spanish = messageText(message);
            idiomaCastellano = false;
            const QString english = messageText(message);
            const QByteArray which = QByteArray::number(int(message));
            QVERIFY2(!spanish.isEmpty(), which.constData());
            QVERIFY2(!english.isEmpty(), which.constData());
            QVERIFY2(spanish != english, which.constData());
            QVERIFY2(arguments(spanish) == arguments(english), which.constData());
        }
    }

    void switchChangesLaterLookupsOnly()
    {
        idiomaCastellano = true;
        // A string fetched before the switch stays Spanish; only lookups made after the switch
        // change.
        const QString before = textoIdioma(101);
        idiomaCastellano = false;
        QCOMPARE(before, QStringLiteral("Sin Nombre"));
        QCOMPARE(textoIdioma(101), QStringLiteral("Untitled"));
        idiomaCastellano = true;
        QCOMPARE(textoIdioma(101), QStringLiteral("Sin Nombre"));
    }
};

// Only the tables are exercised, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestStringTables)
#include "tst_string_tables.moc"
