#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace
{

// The installed catalogue, or null while Qt speaks English. Lives until the application ends.
std::unique_ptr<QTranslator>& instalado()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

} // namespace

bool aplicaTextosQt(bool spanish, const QString& folder)
{
    std::unique_ptr<QTranslator>& actual = instalado();
    if (actual) {
        QCoreApplication::removeTranslator(actual.get());
        actual.reset();
    }
    if (!spanish)
        return true;
    // "qt_es" pulls in the Spanish catalogues of Qt's modules (qtbase_es, ...).
    auto translator = std::make_unique<QTranslator>();
    const QString dir
        = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (!translator->load(QStringLiteral("qt_es"), dir)
        && !translator->load(QStringLiteral("qtbase_es"), dir))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    actual = std::move(translator);
    return true;
}
