/*
 * Runs the modal list editor on the window's list box of the label's kind and copies its items
 * out. It then refills that list box from them and, for image lists, tries to load item 0 for the
 * label's picture, recording and reporting a failure. esImagenFallida looks up an index among a
 * label's recorded failures.
 */
#include "vardata/carga_lista.h"

#include "app/string_tables.h"
#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "platform/exception.h"
#include "ui/puntero.h"
#include "vardata/tfdatovariable.h"

#include <QListWidget>

bool esImagenFallida(const LabelData* label, int32_t index)
{
    return label && label->datosFallidos.contains(index);
}

std::optional<ListaEditada> cargaLista(
    QWidget* owner, const LabelData* label, QListWidget& textList, QListWidget& imageList)
{
    if (!label)
        throw Exception(textoIdioma(95));
    if (!tieneLista(label->Type))
        return std::nullopt;
    const bool esTexto = label->Type == LabelTexto;
    QListWidget& lista = esTexto ? textList : imageList;

    ListaEditada editada;
    {
        TFDatoVariable dialog(owner, label, lista);
        dialog.setWindowTitle(textoIdioma(esTexto ? 50 : 51));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const int n = dialog.ListBox1->count();
        for (int i = 0; i < n; ++i) {
            const QString item = dialog.ListBox1->item(i)->text();
            // Items the editor listed in problemas are recorded by their position i; text lists
            // record none.
            if (!esTexto && dialog.problemas.count(item))
                editada.datosFallidos.append(i);
            editada.datos.append(item);
        }
    }
    // The label may be gone from here on: nothing below reads it.

    lista.clear();
    // Updates are switched off so that the list repaints once instead of once per item.
    lista.setUpdatesEnabled(false);
    lista.addItems(editada.datos);
    lista.setUpdatesEnabled(true);
    if (!editada.datos.isEmpty())
        lista.setCurrentRow(0);
    if (esTexto)
        return editada;

    editada.enBlanco = true;
    // An item 0 already marked as failed is not loaded again, so it is neither reloaded nor
    // reported a second time.
    if (editada.datos.isEmpty() || editada.datosFallidos.contains(0))
        return editada;
    const QString primero = editada.datos.constFirst();
    QString reason;
    try {
        QImage image;
        const bool cargada = loadImage(primero, image);
        // A cancelled conversion says nothing about the file: no message, no record.
        if (!cargada && !primero.isEmpty())
            return editada;
        // A load that reports success but yields an empty picture is treated as a failure, and the
        // catch below reports it.
        if (image.isNull())
            throw Exception(QStringLiteral("Invalid image."));
        editada.imagen = std::move(image);
        editada.enBlanco = false;
        return editada;
    } catch (const ImageFormatException&) {
        reason = textoIdioma(21);
    } catch (const Exception& e) {
        reason = e.message();
    }
    muestraMensaje(owner, primero + QStringLiteral("\n\n") + reason, textoIdioma(156));
    // Index 0 cannot be listed already, because that case returned earlier.
    editada.datosFallidos.append(0);
    return editada;
}
