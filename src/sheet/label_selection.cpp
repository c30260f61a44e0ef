/*
 * Switches labels between selected and unselected looks and copies item lists between labels and
 * list widgets. Number and text labels (esDeTexto) show selection through opacity and the
 * marcoDibujado flag, which is read at paint time; image labels use the host's shared handles.
 * Changes only set state and ask for a repaint.
 */
#include "sheet/label_selection.h"

#include "app/string_tables.h"
#include "sheet/label_drawing.h"
#include "sheet/label_host.h"

#include <QListWidget>

void dibujaMarco(MyLabel& label)
{
    if (!esDeTexto(label.Type) || label.marcoDibujado)
        return;
    // Only a real change of the flag asks for a repaint.
    label.marcoDibujado = true;
    label.update();
}

void borraMarco(MyLabel& label)
{
    if (!esDeTexto(label.Type) || !label.marcoDibujado)
        return;
    label.marcoDibujado = false;
    label.update();
}

void muestraSeleccion(MyLabel& label)
{
    if (esDeTexto(label.Type))
        label.setTransparent(false);
    else
        labelHost()->ubicarPirulitos(
            label.caja().x(), label.caja().y(), label.caja().width(), label.caja().height());
}

void quitaSeleccion(MyLabel& label)
{
    if (esDeTexto(label.Type)) {
        label.setTransparent(true);
        borraMarco(label);
    } else {
        // The handles are shared, so this hides them whatever label they surround.
        labelHost()->mostrarPirulitos(false);
    }
}

void ocultaSeleccion(MyLabel& label)
{
    if (esDeTexto(label.Type))
        label.setTransparent(true);
    else
        labelHost()->mostrarPirulitos(false);
}

void deseleccionaTodas(const LabelVector& labels)
{
    for (MyLabel* label : labels) {
        if (!label)
            continue;
        quitaSeleccion(*label);
        label->update();
    }
}

void asignaDatos(MyLabel& label, const QListWidget& list)
{
    label.vData.clear();
    for (int i = 0; i < list.count(); ++i)
        label.vData.append(list.item(i)->text());
    if (label.Type == LabelTexto) {
        label.formateaDato(label.vData.isEmpty() ? textoIdioma(68) : label.vData.constFirst());
        label.redibuja();
    }
}

void llenaLista(QListWidget& list, const LabelData& label)
{
    // Repaints are held off while the list is refilled, so it is drawn once.
    list.setUpdatesEnabled(false);
    list.clear();
    list.addItems(label.vData);
    list.setUpdatesEnabled(true);
}
