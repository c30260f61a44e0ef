#include "vardata/carga_lista.h"

#include "app/string_tables.h"
#include "images/image_format_exception.h"
#include "images/load_image.h"
#include "platform/exception.h"
#include "sheet/label_drawing.h"
#include "sheet/label_selection.h"
#include "sheet/mylabel.h"
#include "ui/puntero.h"
#include "vardata/tfdatovariable.h"

#include <QListWidget>
#include <QPointer>

namespace
{

void muestraEnBlanco(MyLabel& label)
{
    label.setPicture(QImage());
    label.imagenEnBlanco = true;
    dibujaImagenEnBlanco(label);
}

} // namespace

bool esImagenFallida(const MyLabel* label, int32_t index)
{
    return label && label->datosFallidos.contains(index);
}

void cargaLista(QWidget* owner, MyLabel* label, QListWidget& textList, QListWidget& imageList)
{
    if (!label)
        throw Exception(textoIdioma(95));
    if (!tieneLista(label->Type))
        return;
    const bool esTexto = label->Type == LabelTexto;
    QListWidget& lista = esTexto ? textList : imageList;

    TFDatoVariable dialog(owner, label, lista);
    dialog.setWindowTitle(textoIdioma(esTexto ? 50 : 51));
    const QPointer<MyLabel> vivo(label);
    if (dialog.exec() != QDialog::Accepted || !vivo)
        return;

    lista.clear();
    const int n = dialog.ListBox1->count();
    if (n == 0) {
        if (esTexto) {
            label->formateaDato(textoIdioma(68));
            label->redibuja();
        } else {
            muestraEnBlanco(*label);
        }
    } else {
        if (!esTexto)
            label->datosFallidos.clear();
        lista.setUpdatesEnabled(false);
        for (int i = 0; i < n; ++i) {
            const QString item = dialog.ListBox1->item(i)->text();
            if (!esTexto && dialog.problemas.count(item))
                label->datosFallidos.append(i);
            lista.addItem(item);
        }
        lista.setUpdatesEnabled(true);
        lista.setCurrentRow(0);
        const QString primero = lista.item(0)->text();

        if (esTexto) {
            label->formateaDato(primero);
            label->redibuja();
        } else if (esImagenFallida(label, 0)) {
            muestraEnBlanco(*label);
        } else {
            bool fallo = true;
            QString reason;
            try {
                QImage image;
                const bool cargada = loadImage(primero, image);
                // Loading a document page lets other events run; the label may be gone.
                if (!vivo)
                    return;
                if (!cargada && !primero.isEmpty()) {
                    // A cancelled conversion says nothing about the file: no message, no record.
                    muestraEnBlanco(*label);
                } else {
                    label->imagen = std::make_unique<QImage>(std::move(image));
                    dibujaImagenEtiqueta(*label);
                }
                fallo = false;
            } catch (const ImageFormatException&) {
                reason = textoIdioma(21);
            } catch (const Exception& e) {
                reason = e.message();
            }
            if (fallo) {
                muestraMensaje(owner, primero + QStringLiteral("\n\n") + reason, textoIdioma(156));
                if (!vivo)
                    return;
                muestraEnBlanco(*label);
                label->datosFallidos.append(0);
            }
        }
    }
    asignaDatos(*label, lista);
}
