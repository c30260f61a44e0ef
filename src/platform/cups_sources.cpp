#include "platform/cups_sources.h"

#ifdef TALLIVERO_HAVE_CUPS

#include <cups/cups.h>

namespace
{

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

} // namespace

PrinterSources cupsPaperSources(const QString& printer)
{
    PrinterSources result;
    const QByteArray queue = printer.section(QLatin1Char('/'), 0, 0).toUtf8();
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
            // A queue with a driver names its default source inside its default media.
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

#else

PrinterSources cupsPaperSources(const QString&)
{
    return {};
}

#endif
