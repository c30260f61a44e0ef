#include "platform/cups_sources.h"

#ifdef TALLIVERO_HAVE_CUPS

#include "platform/cups_connection.h"

#include <QTemporaryFile>

#include <cmath>
#include <cstring>
#include <memory>

// The driver's own words and choices are in its PPD, which CUPS's headers mark as deprecated in
// favour of the IPP attributes; those attributes carry neither the driver's names of its trays
// nor the choices its job prologue obeys.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace
{

using cupsclient::Connection;

struct PpdCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using Ppd = std::unique_ptr<ppd_file_t, PpdCloser>;

QByteArray queueOf(const QString& printer)
{
    return printer.section(QLatin1Char('/'), 0, 0).toUtf8();
}

// A queue's PPD: the parsed file and its text.
struct PpdFile {
    Ppd ppd;
    QByteArray text;
};

// The PPD of queue, fetched over connection; no ppd when the queue has none or the scheduler did
// not answer (then answered is false).
PpdFile fetchPpd(Connection& connection, const QByteArray& queue, bool& answered)
{
    answered = true;
    if (!connection.get()) {
        answered = !connection.timeIsUp();
        return {};
    }
    QTemporaryFile file;
    if (!file.open())
        return {};
    const QByteArray resource = "/printers/" + queue + ".ppd";
    const http_status_t status = cupsGetFd(connection.get(), resource.constData(), file.handle());
    if (status != HTTP_STATUS_OK) {
        answered = status != HTTP_STATUS_ERROR || !connection.timeIsUp();
        return {};
    }
    connection.moved();
    PpdFile result;
    result.ppd.reset(ppdOpenFile(QFile::encodeName(file.fileName()).constData()));
    file.seek(0);
    result.text = file.readAll();
    return result;
}

// A name for a driver's choice that has no words of the driver (a PPD that CUPS made for a
// driverless printer names its trays "Tray1", "Manual"): its keyword with a space between words
// and before numbers, "Tray1" as "Tray 1", "LargeCapacity" as "Large Capacity".
QString nameFromChoice(const QString& keyword)
{
    QString name;
    for (qsizetype i = 0; i < keyword.size(); ++i) {
        const QChar c = keyword.at(i);
        if (i > 0) {
            const QChar before = keyword.at(i - 1);
            if ((c.isUpper() && before.isLower()) || (c.isDigit() && before.isLetter()))
                name += QLatin1Char(' ');
        }
        name += c;
    }
    return name;
}

// The driver's words for choice of option keyword in language (its "*es.InputSlot Tray1/..."
// line; the PPD reader keeps only the process's own language, so the text is searched), else its
// default words.
QString choiceName(
    const PpdFile& file, const char* keyword, const ppd_choice_t& choice, const QString& language)
{
    if (!language.isEmpty()) {
        const QByteArray start
            = '*' + language.toLatin1() + '.' + keyword + ' ' + QByteArray(choice.choice) + '/';
        qsizetype at = 0;
        while ((at = file.text.indexOf(start, at)) >= 0) {
            if (at == 0 || file.text.at(at - 1) == '\n' || file.text.at(at - 1) == '\r') {
                const qsizetype from = at + start.size();
                const qsizetype colon = file.text.indexOf(':', from);
                const qsizetype line = file.text.indexOf('\n', from);
                if (colon > from && (line < 0 || colon < line))
                    return QString::fromUtf8(file.text.mid(from, colon - from));
                break;
            }
            at += start.size();
        }
    }
    if (choice.text[0] && qstrcmp(choice.text, choice.choice) != 0)
        return QString::fromUtf8(choice.text);
    return nameFromChoice(QString::fromUtf8(choice.choice));
}

// A name for a source CUPS has no words for: its keyword as words, "tray-2" as "Tray 2".
QString nameFromKeyword(const QString& keyword)
{
    QString name = keyword;
    name.replace(QLatin1Char('-'), QLatin1Char(' '));
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString localized(cups_dest_t* dest, cups_dinfo_t* info, const char* value)
{
    const char* text = cupsLocalizeDestValue(CUPS_HTTP_DEFAULT, dest, info, "media-source", value);
    // CUPS answers with the keyword itself when it has no words for it.
    if (!text || !*text || qstrcmp(text, value) == 0)
        return nameFromKeyword(QString::fromUtf8(value));
    return QString::fromUtf8(text);
}

// The sources of a queue without a driver, as its IPP attributes give them.
PrinterSources ippSources(const QString& printer)
{
    PrinterSources result;
    const QByteArray queue = queueOf(printer);
    const QByteArray instance = printer.section(QLatin1Char('/'), 1).toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData());
    if (!dest)
        return result;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        if (ipp_attribute_t* supported
            = cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
            for (int i = 0; i < ippGetCount(supported); ++i) {
                const char* value = ippGetString(supported, i, nullptr);
                if (value && *value) {
                    result.sources.append(
                        { QString::fromUtf8(value), localized(dest, info, value) });
                }
            }
        }
        const char* preset = nullptr;
        if (ipp_attribute_t* attribute
            = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-source")) {
            preset = ippGetString(attribute, 0, nullptr);
        } else if (ipp_attribute_t* media
            = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "media-col")) {
            if (ipp_t* collection = ippGetCollection(media, 0)) {
                if (ipp_attribute_t* member
                    = ippFindAttribute(collection, "media-source", IPP_TAG_ZERO))
                    preset = ippGetString(member, 0, nullptr);
            }
        }
        if (preset && *preset)
            result.preset = { QString::fromUtf8(preset), localized(dest, info, preset) };
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    return result;
}

// The driver's paper size for size (portrait, in points): the first one of the same size within
// a millimetre whose name has no variant suffix ("A4", not "A4.Fullbleed"), else any of that size;
// null when the driver lists none.
const ppd_size_t* ppdSizeFor(ppd_file_t* ppd, const QPageSize& size)
{
    const QSizeF points = size.definitionUnits() == QPageSize::Point ? size.definitionSize()
                                                                     : size.size(QPageSize::Point);
    constexpr double kMillimetre = 72 / 25.4;
    const ppd_size_t* any = nullptr;
    for (int i = 0; i < ppd->num_sizes; ++i) {
        const ppd_size_t& s = ppd->sizes[i];
        if (std::abs(s.width - points.width()) > kMillimetre
            || std::abs(s.length - points.height()) > kMillimetre)
            continue;
        if (!std::strchr(s.name, '.'))
            return &s;
        if (!any)
            any = &s;
    }
    return any;
}

} // namespace

PrinterSources cupsPaperSources(
    const QString& printer, const QString& language, std::chrono::milliseconds timeout)
{
    Connection connection(timeout);
    bool answered = true;
    const PpdFile file = fetchPpd(connection, queueOf(printer), answered);
    if (!answered)
        return {};
    if (!file.ppd)
        return ippSources(printer);
    PrinterSources result;
    ppd_option_t* slot = ppdFindOption(file.ppd.get(), "InputSlot");
    if (!slot)
        return result;
    for (int i = 0; i < slot->num_choices; ++i) {
        const ppd_choice_t& choice = slot->choices[i];
        result.sources.append(
            { QString::fromUtf8(choice.choice), choiceName(file, "InputSlot", choice, language) });
        if (qstrcmp(choice.choice, slot->defchoice) == 0)
            result.preset = result.sources.last();
    }
    return result;
}

QList<std::pair<QByteArray, QByteArray>> cupsJobOptions(
    Connection& connection, const QString& printer, const PaperSettings& settings, bool& answered)
{
    QList<std::pair<QByteArray, QByteArray>> options;
    const PpdFile file = fetchPpd(connection, queueOf(printer), answered);
    ppd_file_t* ppd = file.ppd.get();
    if (!answered)
        return options;
    const QByteArray source = settings.source.toUtf8();
    if (ppd) {
        if (const ppd_size_t* size = ppdSizeFor(ppd, settings.pageSize))
            options.append({ "PageSize", QByteArray(size->name) });
        if (!source.isEmpty() && ppdFindChoice(ppdFindOption(ppd, "InputSlot"), source))
            options.append({ "InputSlot", source });
    } else {
        // The paper by its PWG name and the tray by its keyword, each a job attribute of its own:
        // the scheduler hands those on to the printer, while a media-col collection stops at a
        // queue without a driver (CUPS passes no collection to the queue's backend).
        const QSizeF mm = settings.pageSize.size(QPageSize::Millimeter);
        if (const pwg_media_t* media
            = pwgMediaForSize(qRound(mm.width() * 100), qRound(mm.height() * 100)))
            options.append({ "media", QByteArray(media->pwg) });
        if (!source.isEmpty())
            options.append({ "media-source", source });
    }
    if (settings.orientation == QPageLayout::Landscape)
        options.append({ "landscape", QByteArray() });
    return options;
}

#pragma GCC diagnostic pop

#else

PrinterSources cupsPaperSources(const QString&, const QString&, std::chrono::milliseconds)
{
    return {};
}

#endif
