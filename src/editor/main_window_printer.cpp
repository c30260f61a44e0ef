/*
 * Reads the selected printer's paper into the document and the window, and lets the user choose a
 * printer or a paper size. impresoraPredeterminada starts from the print service's default
 * printer; configurarImpresora runs the printer's setup dialog, first on the current selection and
 * then on the first printer, and falls back to a dialog asking for the paper in millimetres. Each
 * accepted printer goes through leerPapelImpresora, which stores the paper fields, resizes the
 * sheet and places the printable frame. A print service that does not answer is rethrown by
 * configurarImpresora and reported by BtnConfigurarImpresoraClick with the wait in seconds.
 */
#include "editor/main_window.h"

#include "app/string_tables.h"
#include "platform/exception.h"
#include "platform/message_service.h"
#include "platform/platform.h"
#include "platform/printer_backend.h"
#include "printing/paper.h"
#include "sheet/mylabel.h"
#include "ui/puntero.h"
#include "ui/tfpapel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

void TFTallivero::setImpresoraFaltante(bool faltante)
{
    // Imprimir1Click refuses to print while this flag is set; the caption turns red to show why.
    impresoraFaltante = faltante;
    QPalette pal = LabelImpresora->palette();
    pal.setColor(
        QPalette::WindowText, faltante ? QColor(255, 0, 0) : palette().color(QPalette::WindowText));
    LabelImpresora->setPalette(pal);
}

void TFTallivero::leerPapelImpresora()
{
    const PaperReading paper = ::leerPapelImpresora(platform::printers());
    m_documento->setDmFormName(paper.dmFormName);
    m_documento->setDmOrientation(paper.dmOrientation);
    m_documento->setDmPaperSize(paper.dmPaperSize);
    m_documento->setPapermmx(paper.papermmx);
    m_documento->setPapermmy(paper.papermmy);
    dimensionarHoja();
    const AreaPx area = areaImprimible(platform::printers(), m_documento->papermmy(), scale());
    // The printable area comes as edges and becomes a rectangle: left 10 and right 200 give a
    // width of 190.
    ubicarMarcoImprimible(
        QRect(area.left, area.top, area.right - area.left, area.bottom - area.top));
    LabelPapel->setText(m_documento->dmFormName());
    LabelImprimible->setText(paper.labelImprimible);
    // The document keeps the captions as shown, so the paper size is the form name just put on
    // LabelPapel.
    m_documento->setPaperSize(LabelPapel->text());
    m_documento->setPrintableArea(LabelImprimible->text());
}

void TFTallivero::mostrarImpresora(const QString& name)
{
    LabelImpresora->setText(name);
    LabelImpresora->setToolTip(name);
    setImpresoraFaltante(false);
}

QString TFTallivero::textoSinRespuesta(Message mensaje, const QString& impresora) const
{
    const qint64 ms = platform::printers().answerTimeout().count();
    // The timeout is rounded up to whole seconds (1500 ms gives 2, 1000 gives 1) for the first
    // placeholder; a printer name, when given, fills the next one.
    QString texto = messageText(mensaje).arg(QString::number((ms + 999) / 1000));
    return impresora.isEmpty() ? texto : texto.arg(impresora);
}

void TFTallivero::impresoraPredeterminada()
{
    PrinterBackend& printers = platform::printers();
    try {
        const QString name = printers.defaultPrinterName();
        if (name.isEmpty()) {
            // With no default printer, only the caption changes; the document keeps the printer it
            // had.
            LabelImpresora->setText(textoIdioma(107));
            return;
        }
        m_documento->setPrinterName(name);
        mostrarImpresora(m_documento->PrinterName());
        printers.selectPrinter(m_documento->PrinterName());
        leerPapelImpresora();
        ScrollBox1->verticalScrollBar()->setValue(0);
        // After the paper is read, the frame is placed over the whole paper from the top-left
        // corner.
        ubicarMarcoImprimible(
            QRect(0, 0, mmToPxX(m_documento->papermmx()), mmToPxY(m_documento->papermmy())));
        dibujarReglas();
    } catch (const PrintServiceUnanswered&) {
        // Nothing is known of the printers: the user chooses one once the service answers.
        LabelImpresora->setText(textoIdioma(98));
        const QString aviso = textoSinRespuesta(Message::PrintersUnanswered);
        // While notices are held back, the text waits in avisoImpresoraRetenido instead of opening
        // a box now.
        if (retenerAvisoImpresora) {
            avisoImpresoraRetenido = aviso;
        } else {
            platform::messages().systemMessage(
                this, aviso, QString(), MessageService::Buttons::Ok, MessageService::Icon::None);
        }
    } catch (const Exception& e) {
        LabelImpresora->setText(textoIdioma(107));
        platform::messages().systemMessage(
            this, e.message(), QString(), MessageService::Buttons::Ok, MessageService::Icon::None);
    }
}

void TFTallivero::configurarImpresora()
{
    PrinterBackend& printers = platform::printers();
    // Applied only when a setup dialog is accepted: placing ends, the selected printer becomes the
    // document's, and labels are moved back inside the new sheet before the project is marked
    // modified.
    auto aplicar = [&] {
        colocandoLabel = false;
        salirModoColocar();
        const QString name = printers.selectedPrinter();
        LabelImpresora->setText(name);
        LabelImpresora->setToolTip(name);
        m_documento->setPrinterName(name);
        leerPapelImpresora();
        dibujarReglas();
        if (!m_documento->archivoImagen().isEmpty())
            recargarImagenFondo();
        encuadrarLabels();
        m_documento->setModificado(true);
        setImpresoraFaltante(false);
    };
    try {
        // Without a printer there is nothing the setup dialog could offer.
        if (printers.printerNames().isEmpty())
            throw PrinterError(textoIdioma(107));
        // A cancelled dialog returns without the second attempt or the paper dialog; only an
        // Exception moves on.
        if (printers.runSetupDialog(this))
            aplicar();
        return;
    } catch (const PrintServiceUnanswered&) {
        // A second attempt or the paper-size dialog would only wait again.
        throw;
    } catch (const Exception&) {
    }
    try {
        const QStringList names = printers.printerNames();
        if (names.isEmpty())
            throw PrinterError(textoIdioma(107));
        // The second attempt starts from the first printer the service lists.
        printers.selectPrinter(names.constFirst());
        // A printer confirmed in the second attempt becomes the document's printer as well.
        if (printers.runSetupDialog(this))
            aplicar();
        return;
    } catch (const PrintServiceUnanswered&) {
        // A second attempt or the paper-size dialog would only wait again.
        throw;
    } catch (const Exception&) {
    }
    // Reached only when both attempts threw an Exception; the printer stays as it was and only the
    // paper size changes.
    TFPapel dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_documento->setPapermmx(dialog.anchoMm());
    m_documento->setPapermmy(dialog.altoMm());
    dimensionarHoja();
    dibujarReglas();
    // The caption reads as the two boxes typed, such as 210 × 297.
    LabelPapel->setText(dialog.Edit1->text() + QStringLiteral(" × ") + dialog.Edit2->text());
    m_documento->setPaperSize(LabelPapel->text());
    m_documento->setModificado(true);
}

void TFTallivero::aplicarPapel(
    int32_t code, int32_t widthTenths, int32_t lengthTenths, int16_t orientation)
{
    const PaperApplyResult result = ::aplicarPapel(platform::printers(), m_documento->PrinterName(),
        code, widthTenths, lengthTenths, orientation);
    switch (result.status) {
    // Only the failure cases touch the window; an applied paper leaves everything as it was.
    case PaperApplyResult::Status::Applied:
        return;
    case PaperApplyResult::Status::NotInstalled:
        // Never written into another printer; the caption the caller set stays, in red.
        setImpresoraFaltante(true);
        return;
    case PaperApplyResult::Status::NoPrinter:
        setImpresoraFaltante(true);
        LabelImpresora->setText(textoIdioma(107));
        return;
    case PaperApplyResult::Status::Refused:
    case PaperApplyResult::Status::Failed:
        platform::messages().systemMessage(this, result.message, textoIdioma(34),
            MessageService::Buttons::Ok, MessageService::Icon::Error);
        return;
    }
}

void TFTallivero::encuadrarLabels()
{
    // Against the sheet as laid out, so a sheet of unknown size (0 mm) cannot throw labels off
    // it.
    const int w = hojaPx().width();
    const int h = hojaPx().height();
    editaEtiquetas([w, h](ProjectLabel& r) {
        // Each axis is corrected on one side only: on a sheet 800 px wide, Left 750 and Width 100
        // become Left 700, and Left -5 becomes 0.
        if (r.Left + r.Width > w)
            r.Left = w - r.Width;
        else if (r.Left < 0)
            r.Left = 0;
        if (r.Top + r.Height > h)
            r.Top = h - r.Height;
        else if (r.Top < 0)
            r.Top = 0;
    });
}

void TFTallivero::BtnConfigurarImpresoraClick()
{
    QString text;
    try {
        configurarImpresora();
        return;
    } catch (const PrintServiceUnanswered&) {
        text = textoSinRespuesta(Message::PrintersUnanswered);
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (const Exception& e) {
        text = QStringLiteral("Error retrieving printer information.\n\n") + e.message();
    } catch (...) {
        text = QStringLiteral("Error retrieving printer information.\n\n");
    }
    platform::messages().systemMessage(this, text, QStringLiteral("Printer Error"),
        MessageService::Buttons::Ok, MessageService::Icon::Error);
}
