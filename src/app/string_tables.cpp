/*
 * Holds the program's interface texts in Spanish and English and returns the one for the language
 * in use. Captions and short messages sit in two key-indexed tables. Each table is built once,
 * inside a function-local static, from a list of key and UTF-16 text pairs. A namespace-scope
 * initializer builds both tables during static initialization. textoIdioma and messageText read
 * the global idiomaCastellano flag on every call, so changing the flag changes the texts of later
 * calls only. Longer messages with numbered placeholders live in the messageText switch, and
 * allMessages walks the Message enumerators as consecutive integers.
 */
#include "app/string_tables.h"

#include <initializer_list>

// The captions and messages of the user interface, by key. Both tables hold the same keys.

bool idiomaCastellano = false;

namespace
{

// One table row as written in the source lists. The text stays a raw UTF-16 literal until build
// turns it into a QString.
struct Entry {
    // The lookup key that textoIdioma receives. Keys are not consecutive (for example, 25 and 37
    // have no row), and a key with no row yields an empty QString.
    int key;
    // Points at a u"" literal, which has static storage, so the pointer stays valid for the whole
    // run and build can read it at any time.
    const char16_t* text;
};

// Turns a braced list of rows into a table. It reserves room for every row first, so the inserts
// do not rehash. A duplicate key does not overwrite the earlier row: the first text written for a
// key wins. For example, rows {3, u"A"} then {3, u"B"} leave 3 mapped to "A". An empty list gives
// an empty table.
QHash<int, QString> build(std::initializer_list<Entry> entries)
{
    // Returned by value; the caller's static takes it over.
    QHash<int, QString> table;
    // The row count is only an upper bound, since duplicates are dropped; reserving too much costs
    // memory but no correctness.
    table.reserve(qsizetype(entries.size()));
    // The contains() check makes the first text win. A plain insert() would replace an earlier
    // text, so the last text would win instead.
    for (const Entry& entry : entries)
        if (!table.contains(entry.key)) // a repeated key keeps its first text
            table.insert(entry.key, QString::fromUtf16(entry.text));
    // Returned by value, so each table owns its own QStrings and does not depend on the
    // initializer list that went out of scope.
    return table;
}

} // namespace

// Returns the Spanish table. The function-local static is built on the first call only. C++ makes
// that first initialization run once even when threads race. It also makes the table usable from
// other files' static initializers, whatever order those files initialize in.
const QHash<int, QString>& textosCastellano()
{
    // Keys 32 and 78 hold "|"-separated pairs: a description, then its ";"-separated patterns. The
    // pattern parts must stay identical in both languages. Texts 81 to 84 end in line breaks, 102
    // ends in a space and 143 ends in "entre ", so each can be followed directly by a detail, a
    // file name or a range. Key 76 is a help file name and key 146 is a web address, and each
    // language has its own.
    static const QHash<int, QString> table = build({
        { 0, u"&Archivo" },
        { 1, u"Nuevo" },
        { 2, u"Abrir" },
        { 3, u"Guardar" },
        { 4, u"Guardar Como..." },
        { 5, u"Cerrar" },
        { 6, u"Imprimir" },
        { 7, u"Salir" },
        { 8, u"&Edición" },
        { 9, u"Cortar" },
        { 10, u"Copiar" },
        { 11, u"Insertar" },
        { 12, u"Pegar" },
        { 13, u"Leer Directorio" },
        { 14, u"Lista de imágenes en el directorio seleccionado" },
        { 15, u"Editar" },
        { 16, u"Seleccionar Todo" },
        { 17, u"Añadir" },
        { 18, u" Lista de textos variables" },
        { 19,
            u" Lista de imágenes variables. Rutas completas, como en\r\n "
            u"C:\\Users\\mi_usuario\\Imagenes\\Retrato_1.jpg" },
        { 20, u"« Problemas" },
        { 21, u"Formato de archivo no admitido." },
        { 22, u"No se encuentra el archivo." },
        { 23, u"&Ayuda" },
        { 24, u"Ayuda de Tallivero" },
        { 26, u"Acerca de Tallivero Brantovix®" },
        { 27, u"Idioma" },
        { 28, u"Copiar Etiqueta" },
        { 29, u"Eliminar Etiqueta" },
        { 30, u"Pegar Etiqueta" },
        { 31, u"Eliminar Imagen" },
        { 32, u"Archivo de Talliveroas (*.tlq)|*.TLQ" },
        { 33, u"Guardar archivo de talliveroas" },
        { 34, u"Impresora" },
        { 35, u"Imagen" },
        { 36, u"Etiquetas" },
        { 38, u"Impresión" },
        { 39, u"Configurar Impresión" },
        { 40, u"Formato" },
        { 41, u"Dimensiones" },
        { 42, u"Cantidad de Pliegos:" },
        { 43, u"Imagen (RGB)" },
        { 44, u"Imagen de Fondo" },
        { 45, u"Márgenes" },
        { 46, u"Imprimir Imagen de Fondo" },
        { 47, u"Eliminar" },
        { 48, u"Nueva Etiqueta" },
        { 49, u"Secuencial" },
        { 50, u"Texto variable" },
        { 51, u"Imagen variable" },
        { 52, u"Cancelar" },
        { 53, u"Propiedades" },
        { 54, u"Desde" },
        { 55, u"Hasta" },
        { 56, u"Incremento" },
        { 57, u"N° de dígitos" },
        { 58, u"Completar con" },
        { 59, u"Texto Anterior" },
        { 60, u"Texto Siguiente" },
        { 61, u"Fuente" },
        { 62, u"Color Personaliz." },
        { 63, u"Alineada a" },
        { 64, u"Texto alineado a la izquierda" },
        { 65, u"Texto centrado" },
        { 66, u"Texto alineado a la derecha" },
        { 67, u"Inclinación" },
        { 68, u"{vacía}" },
        { 69, u"Numeración" },
        { 70, u"Arábiga" },
        { 71, u"China" },
        { 72, u"Japonesa" },
        { 73, u"Romana" },
        { 74, u"Tallivero Brantovix®" },
        { 75, u"Archivo de Ayuda" },
        { 76, u"Ayuda de Tallivero.pdf" },
        { 77,
            u"Para poder acceder al documento de ayuda es necesario tener instalado algún programa "
            u"lector de archivos PDF.\r\n\r\nPor ejemplo: \"Okular\"\r\nhttps://okular.kde.org/" },
        { 78,
            u"Todas las imágenes "
            u"compatibles|*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.wmf;*.emf;*.gif;*.pdf;*.xps|PNG|*"
            u".png|JPEG|*.jpg;*.jpeg|Bitmaps|*.bmp|TIFF|*.tif;*.tiff|EMF|*.emf|WMF|*.wmf|GIF|*.gif|"
            u"PDF|*.pdf|XPS|*.xps" },
        { 79, u"Error al intentar ajustar los márgenes de la imagen." },
        { 80, u"Debe indicar la impresora a utilizar." },
        { 81, u"Ha ocurrido un error al intentar la comunicación con la impresora.\n\n" },
        { 82, u"Error al intentar abrir el archivo.\n\n" },
        { 83, u"Error al intentar guardar el archivo:\n\n" },
        { 84, u"Error al intentar leer los datos.\n" },
        { 85, u"Número inválido." },
        { 86, u"Archivo no encontrado." },
        { 87, u"Error al intentar cargar la imagen." },
        { 88, u"Error al imprimir." },
        { 89, u"Error al enviar la tarea a la impresora." },
        { 90, u"Error al procesar las etiquetas." },
        { 91, u"Ha ocurrido un error durante la impresión." },
        { 92, u"Número romano fuera de rango." },
        { 93, u"Hay cierta inconsistencia en los valores de las etiquetas." },
        { 94,
            u"Tenga en cuenta que si un valor de \"Desde\" resultara mayor que su \"Hasta\", el "
            u"\"Incremento\" deberá ser negativo." },
        { 95, u"No hay una etiqueta seleccionada." },
        { 96, u"Error al enviar la tarea a la impresora." },
        { 97, u"Debe indicar el número de pliegos." },
        { 98, u"Seleccionar Impresora" },
        { 99, u"Sin definir" },
        { 100, u"Versión: " },
        { 101, u"Sin Nombre" },
        { 102, u"¿Desea guardar los cambios hechos a " },
        { 103, u"Imprimiendo" },
        { 104, u"de" },
        { 105, u"Indique la cantidad de pliegos que desea imprimir." },
        { 106, u"Cancelada" },
        { 107, u"Sin impresora predeterminada." },
        { 108, u"Área del pliego" },
        { 109, u"Área imprimible" },
        { 110, u"Dimensiones de la imagen" },
        { 111, u"Márgenes - Ubicación de la imagen sobre el papel" },
        { 112, u"Ajustar al ancho de página" },
        { 113, u"Ajustar al alto de página" },
        { 114, u"Ajustar al ancho imprimible" },
        { 115, u"Ajustar al alto imprimible" },
        { 116, u"Izq." },
        { 117, u"Sup." },
        { 118, u"Der." },
        { 119, u"Inf." },
        { 120, u"Desplazar (milímetros)" },
        { 121, u"Aceptar" },
        { 123, u"Cargando Imagen..." },
        { 124, u"Dimensiones del pliego" },
        { 125, u"No se ha detectado una impresora. Indique aquí las dimensiones del papel" },
        { 126, u"Papel" },
        { 127, u"Ancho" },
        { 128, u"Alto" },
        { 129, u"milímetros" },
        { 134, u"Impresora Seleccionada" },
        { 135, u"Intervalo de páginas" },
        { 136, u"Toda la serie" },
        { 137, u"Páginas" },
        { 138, u"Escriba un número de página o un intervalo. Por ejemplo: 100 o 10-20" },
        { 139, u"Copias (hojas repetidas)" },
        { 140, u"Cantidad de copias" },
        { 141, u"1 - Original\r\n2 - Original y copia\r\n3 - Original y 2 copias\r\n..." },
        { 142, u"Intercalar" },
        { 143, u"El intervalo de páginas no es válido.\nEscriba números comprendidos entre " },
        { 146, u"https://tallivero.example/es/" },
        { 156, u"Advertencia!" },
        { 157, u"Programa Tallivero de Impresos." },
    });
    // A reference to the static, so callers never copy the whole table; the reference stays valid
    // until the program ends.
    return table;
}

// The English counterpart of textosCastellano, with the same build-once rule. It is the table
// textoIdioma uses while idiomaCastellano is false, which is its starting value.
const QHash<int, QString>& textosIngles()
{
    // Both languages' rows must use the same key for the same meaning, because textoIdioma swaps
    // tables without translating keys. Texts meant to be followed by more text (keys 81 to 84,
    // 102, 143) end with the same separator as their Spanish rows.
    static const QHash<int, QString> table = build({
        { 0, u"File" },
        { 1, u"New" },
        { 2, u"Open" },
        { 3, u"Save" },
        { 4, u"Save As..." },
        { 5, u"Close" },
        { 6, u"Print" },
        { 7, u"Exit" },
        { 8, u"&Edit" },
        { 9, u"Cut" },
        { 10, u"Copy" },
        { 11, u"Insert" },
        { 12, u"Paste" },
        { 13, u"Read Directory" },
        { 14, u"List of images in selected directory" },
        { 15, u"Edit" },
        { 16, u"Select All" },
        { 17, u"Add" },
        { 18, u" Variable text list." },
        { 19, u" Variable image list. Full pathnames, as in\r\n C:\\user\\docs\\My_Image.jpg" },
        { 20, u"« Problems" },
        { 21, u"Unsupported file format." },
        { 22, u"The file was not found." },
        { 23, u"&Help" },
        { 24, u"Tallivero Help" },
        { 26, u"About Tallivero Brantovix®" },
        { 27, u"Language" },
        { 28, u"Copy Label" },
        { 29, u"Delete Label" },
        { 30, u"Paste Label" },
        { 31, u"Delete Image" },
        { 32, u"Tallivero File (*.tlq)|*.TLQ" },
        { 33, u"Save Tallivero Project" },
        { 34, u"Printer" },
        { 35, u"Image" },
        { 36, u"Labels" },
        { 38, u"Printing" },
        { 39, u"Print Setup..." },
        { 40, u"Format:" },
        { 41, u"Paper size:" },
        { 42, u"Pages to print:" },
        { 43, u"Image (RGB)" },
        { 44, u"Background Image" },
        { 45, u"Margins" },
        { 46, u"Print Background Image" },
        { 47, u"Delete" },
        { 48, u"New Label" },
        { 49, u"Sequential" },
        { 50, u"Variable text" },
        { 51, u"Variable image" },
        { 52, u"Cancel" },
        { 53, u"Properties" },
        { 54, u"From" },
        { 55, u"To" },
        { 56, u"Increment" },
        { 57, u"Number of digits" },
        { 58, u"Fill with" },
        { 59, u"Prefix" },
        { 60, u"Suffix" },
        { 61, u"Font" },
        { 62, u"Custom colour" },
        { 63, u"Alignment" },
        { 64, u"Align text left" },
        { 65, u"Center" },
        { 66, u"Align text right" },
        { 67, u"Slant" },
        { 68, u"{void}" },
        { 69, u"Numerals" },
        { 70, u"Hindu–Arabic" },
        { 71, u"Chinese" },
        { 72, u"Japanese" },
        { 73, u"Roman" },
        { 74, u"Tallivero Brantovix®" },
        { 75, u"Help File" },
        { 76, u"Tallivero_en_hlp.pdf" },
        { 77, u"Can't open PDF Reader." },
        { 78,
            u"All Supported Graphics "
            u"Files|*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.wmf;*.emf;*.gif;*.pdf;*.xps|PNG|*.png|"
            u"JPEG|*.jpg;*.jpeg|Bitmaps|*.bmp|TIFF|*.tif;*.tiff|EMF|*.emf|WMF|*.wmf|GIF|*.gif|PDF|*"
            u".pdf|XPS|*.xps" },
        { 79, u"Error while setting image margins." },
        { 80, u"Select a printer." },
        { 81, u"Error while trying to connect to Printer.\n\n" },
        { 82, u"Error while trying to open file.\n\n" },
        { 83, u"Error while trying to save the file:\n\n" },
        { 84, u"Error while trying to read data.\n" },
        { 85, u"Invalid number." },
        { 86, u"File not found." },
        { 87, u"Error while trying to load Image." },
        { 88, u"Error while printing." },
        { 89, u"Error while sending the job to printer." },
        { 90, u"Error while processing labels." },
        { 91, u"Error while printing." },
        { 92, u"Roman numeral out of range." },
        { 93, u"There is some inconsistency in label´s properties." },
        { 94,
            u"If a \"From\" value is greater than a \"To\" value, the \"Increment\" must be "
            u"negative (decrement)." },
        { 95, u"No label selected." },
        { 96, u"Error sending the print job to the printer." },
        { 97, u"Write the number of pages to print." },
        { 98, u"Select Printer" },
        { 99, u"Indeterminate" },
        { 100, u"Version: " },
        { 101, u"Untitled" },
        { 102, u"Do you want to save changes to " },
        { 103, u"Printing" },
        { 104, u"of" },
        { 105, u"Number of pages you want to print?" },
        { 106, u"Cancelled" },
        { 107, u"No default printer." },
        { 108, u"Page Area" },
        { 109, u"Printable Area" },
        { 110, u"Image size" },
        { 111, u"Margins - Image position" },
        { 112, u"Adjust to page width" },
        { 113, u"Adjust to page height" },
        { 114, u"Adjust to printable width" },
        { 115, u"Adjust to printable height" },
        { 116, u"Left" },
        { 117, u"Top" },
        { 118, u"Right" },
        { 119, u"Bottom" },
        { 120, u"Move (millimetres)" },
        { 121, u"OK" },
        { 123, u"Loading Image..." },
        { 124, u"Paper size" },
        { 125, u"No default printer detected; write here the paper size." },
        { 126, u"Paper" },
        { 127, u"Width" },
        { 128, u"Height" },
        { 129, u"millimetres" },
        { 134, u"Selected Printer" },
        { 135, u"Page Range" },
        { 136, u"All (complete series)" },
        { 137, u"Pages" },
        { 138, u"Enter a page number or a page range. For example, 100 or 10-20 " },
        { 139, u"Carbon copies" },
        { 140, u"Number of copies" },
        { 141, u"Number of copies with the same number" },
        { 142, u"Collate" },
        { 143, u"The page range is invalid.\nEnter numbers between " },
        { 146, u"https://tallivero.example/en/" },
        { 156, u"Warning!" },
        { 157, u"Software for Numbering Printed Works." },
    });
    // Same lifetime rule as the Spanish table: the reference is valid for the rest of the run.
    return table;
}

// Builds both tables ahead of use by calling their accessors and discarding the results. Calling
// it again does nothing more, because each static is initialized only once.
void cargaTextos()
{
    // The first call builds the Spanish table; later calls only return it.
    textosCastellano();
    // The English table is built here too, so switching language later never pays the build cost
    // during interface work.
    textosIngles();
}

namespace
{
// Both tables are complete before main() runs.
[[maybe_unused]] const bool tablesLoaded = (cargaTextos(), true);
} // namespace

// Looks up key in the table of the current language. A key absent from that table, or any key
// outside the written rows, gives an empty QString rather than an error. For example,
// textoIdioma(25) is empty in both languages.
QString textoIdioma(int key)
{
    // The flag is read on each call, so a caption fetched before a language switch keeps its old
    // language until it is fetched again.
    return (idiomaCastellano ? textosCastellano() : textosIngles()).value(key);
}

// Returns the template for a longer message in the current language. The %n markers are numbered
// placeholders for the caller to fill. QString::arg fills the lowest-numbered marker first, so the
// number, not the marker's place in the sentence, decides which value lands where. Both language
// branches of each case use the same numbers for the same values.
QString messageText(Message message)
{
    // Reads the flag once, so every branch below answers in the same language even if the flag
    // changes meanwhile.
    const bool es = idiomaCastellano;
    // There is no default label, so a compiler that warns on unhandled enumerators can flag a new
    // Message without texts. A value outside the enumerators falls through to the empty return at
    // the end.
    switch (message) {
    // %1 is a count of seconds and %2 a printer name.
    case Message::SpoolerUnanswered:
        return es ? QStringLiteral("El servicio de impresión no respondió en %1 segundos "
                                   "(impresora \"%2\").")
                  : QStringLiteral("The print service did not answer within %1 seconds "
                                   "(printer \"%2\").");
    // %1 seconds, %2 printer, %3 the run's name, %4 and %5 the first and last sheet. The job's
    // fate is unknown, so the text asks the user to look at the queue.
    case Message::JobNotKnown:
        return es ? QStringLiteral(
                   "El servicio de impresión no respondió en %1 segundos: no se sabe si "
                   "\"%2\" recibió la impresión de \"%3\", pliegos %4 a %5. Revise su cola "
                   "antes de imprimir esos pliegos de nuevo.")
                  : QStringLiteral("The print service did not answer within %1 seconds: it is "
                                   "not known whether \"%2\" took the run of \"%3\", sheets %4 "
                                   "to %5. Look at its queue before printing these sheets again.");
    // %1 job, %2 printer, %3 run, %4 to %5 sheets. The next two cases, JobCancelled and JobHeld,
    // number the same values the same way.
    case Message::JobAborted:
        return es ? QStringLiteral(
                   "El servicio de impresión abortó el trabajo %1 en \"%2\": la impresión "
                   "de \"%3\", pliegos %4 a %5. Compruebe cuáles de esos pliegos salieron "
                   "antes de imprimirlos de nuevo.")
                  : QStringLiteral("The print service aborted job %1 on \"%2\": the run of "
                                   "\"%3\", sheets %4 to %5. Check which of these sheets came "
                                   "out before printing them again.");
    case Message::JobCancelled:
        return es
            ? QStringLiteral("El trabajo %1 en \"%2\" fue cancelado: la impresión de \"%3\", "
                             "pliegos %4 a %5. Compruebe cuáles de esos pliegos salieron antes de "
                             "imprimirlos de nuevo.")
            : QStringLiteral("Job %1 on \"%2\" was cancelled: the run of \"%3\", sheets "
                             "%4 to %5. Check which of these sheets came out before "
                             "printing them again.");
    // A held job has not failed, so unlike the aborted and cancelled cases this text asks for no
    // reprint.
    case Message::JobHeld:
        return es
            ? QStringLiteral("El trabajo %1 en \"%2\" está retenido en la cola: la impresión de "
                             "\"%3\", pliegos %4 a %5. Se imprimirá cuando lo liberen.")
            : QStringLiteral("Job %1 on \"%2\" is held in the queue: the run of \"%3\", "
                             "sheets %4 to %5. It prints once it is released.");
    // %1 printer, %2 the stop reason. The NoWords variant below has no %2, for when no reason text
    // is at hand.
    case Message::QueueStopped:
        return es ? QStringLiteral("La impresora \"%1\" está detenida (%2): sus trabajos esperan "
                                   "en la cola hasta que se la ponga en marcha de nuevo.")
                  : QStringLiteral("The printer \"%1\" is stopped (%2): its jobs wait in the "
                                   "queue until it is started again.");
    case Message::QueueStoppedNoWords:
        return es ? QStringLiteral("La impresora \"%1\" está detenida: sus trabajos esperan en la "
                                   "cola hasta que se la ponga en marcha de nuevo.")
                  : QStringLiteral("The printer \"%1\" is stopped: its jobs wait in the queue "
                                   "until it is started again.");
    // %1 printer, %2 a detail text. ServiceUnreachable, QueueNotAccepting and JobNotTaken follow
    // the same numbering.
    case Message::NoSuchPrinter:
        return es ? QStringLiteral("El servicio de impresión no tiene la impresora \"%1\": %2")
                  : QStringLiteral("The print service has no printer \"%1\": %2");
    case Message::ServiceUnreachable:
        return es ? QStringLiteral("No se puede llegar al servicio de impresión para imprimir en "
                                   "\"%1\": %2")
                  : QStringLiteral("The print service cannot be reached to print on \"%1\": %2");
    case Message::QueueNotAccepting:
        return es ? QStringLiteral("La impresora \"%1\" no acepta trabajos: %2")
                  : QStringLiteral("The printer \"%1\" does not accept jobs: %2");
    case Message::QueueNotAcceptingNoWords:
        return es ? QStringLiteral("La impresora \"%1\" no acepta trabajos.")
                  : QStringLiteral("The printer \"%1\" does not accept jobs.");
    case Message::JobNotTaken:
        return es ? QStringLiteral("La impresora \"%1\" no aceptó el trabajo: %2")
                  : QStringLiteral("The printer \"%1\" did not take the job: %2");
    case Message::DocumentNotTaken:
        // %1 printer, %2 job, %3 detail.
        return es ? QStringLiteral("La impresora \"%1\" no aceptó el trabajo %2: %3")
                  : QStringLiteral("The printer \"%1\" did not take job %2: %3");
    // Keeps DocumentNotTaken's numbering, %1 printer and %2 job, although the sentence names the
    // job first.
    case Message::DocumentUnreadable:
        return es ? QStringLiteral("No se pudo leer el documento del trabajo %2 para \"%1\": %3")
                  : QStringLiteral("The document of job %2 for \"%1\" could not be read: %3");
    // The three handover texts number the job %1, the printer %2 and the run %3. This one names no
    // job, so it has no %1.
    case Message::HandoverCancelledNoJob:
        return es ? QStringLiteral("La impresión de \"%3\" se canceló antes de que el servicio de "
                                   "impresión la recibiera: no se envió nada a \"%2\".")
                  : QStringLiteral("The run of \"%3\" was cancelled before the print service took "
                                   "it: nothing was sent to \"%2\".");
    case Message::HandoverCancelledRemoved:
        return es ? QStringLiteral("La impresión de \"%3\" se canceló mientras se entregaba: el "
                                   "trabajo %1 se quitó de la cola de \"%2\" y no se imprimirá "
                                   "nada de él.")
                  : QStringLiteral("The run of \"%3\" was cancelled while it was handed over: job "
                                   "%1 was removed from the queue of \"%2\"; nothing of it "
                                   "prints.");
    case Message::HandoverCancelledNotConfirmed:
        return es ? QStringLiteral("La impresión de \"%3\" se canceló mientras se entregaba, pero "
                                   "el servicio de impresión no confirmó que quitara el trabajo %1 "
                                   "de la cola de \"%2\": puede que aún se imprima. Revise su "
                                   "cola.")
                  : QStringLiteral("The run of \"%3\" was cancelled while it was handed over, but "
                                   "the print service did not confirm that job %1 was removed "
                                   "from the queue of \"%2\": it may still print. Look at its "
                                   "queue.");
    // Short closing sentences with no printer name, except RefusedJobMayRemain, which uses %2 for
    // it. %1, where present, is the job.
    case Message::RefusedNothingSent:
        return es ? QStringLiteral("No se envió nada a la impresora.")
                  : QStringLiteral("Nothing was sent to the printer.");
    case Message::RefusedJobRemoved:
        return es ? QStringLiteral("El trabajo %1 se quitó de la cola: no se imprimirá nada de él.")
                  : QStringLiteral("Job %1 was removed from the queue: nothing of it prints.");
    case Message::RefusedJobMayRemain:
        return es ? QStringLiteral("Puede que el trabajo %1 siga en la cola de \"%2\": revísela "
                                   "antes de imprimir de nuevo.")
                  : QStringLiteral("Job %1 may still be in the queue of \"%2\": look at it before "
                                   "printing again.");
    // In the Unanswered group %1 is the job, %2 the printer, %3 the run, %4 seconds, and %5 to %6
    // the sheets. This first text uses only %2 and %4.
    case Message::UnansweredNothingSent:
        return es
            ? QStringLiteral("El servicio de impresión no respondió en %4 segundos (impresora "
                             "\"%2\"): no se envió nada a la impresora.")
            : QStringLiteral("The print service did not answer within %4 seconds (printer "
                             "\"%2\"): nothing was sent to the printer.");
    case Message::UnansweredJobRemoved:
        return es
            ? QStringLiteral("El servicio de impresión dejó de responder %4 segundos mientras "
                             "se entregaba el trabajo %1 a \"%2\"; el trabajo se quitó de la "
                             "cola y no se imprimirá nada de él.")
            : QStringLiteral("The print service stopped answering for %4 seconds while job %1 "
                             "was handed over to \"%2\"; the job was removed from the queue: "
                             "nothing of it prints.");
    // Uses all six values of the group: job, printer, run, seconds, first sheet and last sheet.
    case Message::UnansweredNotKnown:
        return es
            ? QStringLiteral("El servicio de impresión no respondió en %4 segundos: no se sabe "
                             "si el trabajo %1 en \"%2\" se imprimirá (la impresión de "
                             "\"%3\", pliegos %5 a %6). Revise su cola antes de imprimir esos "
                             "pliegos de nuevo.")
            : QStringLiteral("The print service did not answer within %4 seconds: it is not "
                             "known whether job %1 on \"%2\" prints (the run of \"%3\", "
                             "sheets %5 to %6). Look at its queue before printing these "
                             "sheets again.");
    // JobGone, JobWithoutDocument and JobCancelledAsAsked share %1 job, %2 printer, %3 run, %4 to
    // %5 sheets. Only JobWithoutDocument tells the user to reprint outright, because nothing of
    // that job reached the printer.
    case Message::JobGone:
        return es ? QStringLiteral("El servicio de impresión ya no conoce el trabajo %1 en \"%2\" "
                                   "(la impresión de \"%3\", pliegos %4 a %5): puede que no se "
                                   "haya impreso; revise la cola de la impresora antes de imprimir "
                                   "esos pliegos de nuevo.")
                  : QStringLiteral("The print service no longer knows job %1 on \"%2\" (the run "
                                   "of \"%3\", sheets %4 to %5): it may not have printed; look at "
                                   "the printer's queue before printing these sheets again.");
    case Message::JobWithoutDocument:
        return es ? QStringLiteral("El trabajo %1 en \"%2\" nunca recibió su documento (la "
                                   "impresión de \"%3\", pliegos %4 a %5) y se quitó de la cola: "
                                   "no llegó nada de él a la impresora. Imprima esos pliegos de "
                                   "nuevo.")
                  : QStringLiteral("Job %1 on \"%2\" never received its document (the run of "
                                   "\"%3\", sheets %4 to %5) and was removed from the queue: "
                                   "nothing of it reached the printer. Print these sheets again.");
    case Message::JobCancelledAsAsked:
        return es ? QStringLiteral("El trabajo %1 en \"%2\" se canceló, como se pidió, cuando el "
                                   "servicio de impresión respondió de nuevo (la impresión de "
                                   "\"%3\", pliegos %4 a %5). Compruebe cuáles de esos pliegos "
                                   "salieron antes de imprimirlos de nuevo.")
                  : QStringLiteral("Job %1 on \"%2\" was cancelled as asked once the print service "
                                   "answered again (the run of \"%3\", sheets %4 to %5). Check "
                                   "which of these sheets came out before printing them again.");
    // %1 is where the pages went: a printer name here, an output file path in the next case.
    case Message::PagesWentToPrinter:
        return es ? QStringLiteral("Impresora: \"%1\".") : QStringLiteral("Printer: \"%1\".");
    case Message::PagesWentToFile:
        return es ? QStringLiteral("Archivo de salida: \"%1\".")
                  : QStringLiteral("Output file: \"%1\".");
    // %1 seconds. PrinterNotChecked below adds %2, the printer named by the project.
    case Message::PrintersUnanswered:
        return es ? QStringLiteral("El servicio de impresión no respondió en %1 segundos: no se "
                                   "pueden mostrar las impresoras ni sus papeles. Inténtelo de "
                                   "nuevo cuando responda.")
                  : QStringLiteral("The print service did not answer within %1 seconds: the "
                                   "printers and their papers cannot be shown. Try again once it "
                                   "answers.");
    case Message::PrinterNotChecked:
        return es ? QStringLiteral("El servicio de impresión no respondió en %1 segundos: no se "
                                   "pudo comprobar la impresora \"%2\" del proyecto ni poner "
                                   "su papel. Elíjala de nuevo en Configurar Impresión cuando "
                                   "el servicio responda.")
                  : QStringLiteral("The print service did not answer within %1 seconds: the "
                                   "printer \"%2\" that the project names could not be checked, "
                                   "nor its paper set. Choose it again in Print Setup once the "
                                   "service answers.");
    // The four Box texts carry no placeholders. They tell the user what an input box takes, and
    // all four texts ask for digits only.
    case Message::BoxTakesWholeMillimetres:
        return es ? QStringLiteral("Aquí se escriben milímetros enteros: solo cifras, sin coma "
                                   "decimal ni signo.")
                  : QStringLiteral("This box takes whole millimetres: digits only, without a "
                                   "decimal point or a sign.");
    case Message::BoxTakesWholeNumber:
        return es ? QStringLiteral("Aquí se escribe un número entero: solo cifras, sin coma "
                                   "decimal ni signo.")
                  : QStringLiteral("This box takes a whole number: digits only, without a "
                                   "decimal point or a sign.");
    case Message::BoxTakesDigitCount:
        return es ? QStringLiteral("Aquí se escribe la cantidad de dígitos, un número entero: "
                                   "solo cifras.")
                  : QStringLiteral("This box takes the number of digits, a whole number: digits "
                                   "only.");
    case Message::BoxTakesWholePages:
        return es ? QStringLiteral("Aquí se escribe una cantidad entera de pliegos: solo cifras.")
                  : QStringLiteral("This box takes a whole number of pages: digits only.");
    // %1 is a size in bytes while %2 is a limit in MB, so the two numbers are in different units.
    case Message::ProjectTooLarge:
        return es ? QStringLiteral("El archivo ocupa %1 bytes; un archivo de proyecto ocupa a lo "
                                   "sumo %2 MB.")
                  : QStringLiteral("The file holds %1 bytes; a project file holds at most %2 MB.");
    case Message::ProjectBinary:
        return es ? QStringLiteral("El archivo no es un proyecto: contiene datos binarios.")
                  : QStringLiteral("The file is not a project: it holds binary data.");
    // %1 is a count of lines searched. ProjectTooManyLines and ProjectTooManyLabels below also
    // take one count, and ProjectLineTooLong takes a length and its limit.
    case Message::ProjectNoKey:
        return es ? QStringLiteral("El archivo no es un proyecto: ninguna de sus primeras %1 "
                                   "líneas contiene un ajuste de proyecto.")
                  : QStringLiteral("The file is not a project: none of its first %1 lines holds "
                                   "a project setting.");
    case Message::ProjectTooManyLines:
        return es ? QStringLiteral("El archivo tiene más de %1 líneas, más de las que tiene un "
                                   "proyecto.")
                  : QStringLiteral("The file has more than %1 lines, more than a project holds.");
    case Message::ProjectLineTooLong:
        return es ? QStringLiteral("Una línea del archivo tiene %1 caracteres; una línea de un "
                                   "proyecto tiene a lo sumo %2.")
                  : QStringLiteral("A line of the file holds %1 characters; a project's line "
                                   "holds at most %2.");
    case Message::ProjectTooManyLabels:
        return es ? QStringLiteral("El proyecto tiene más de %1 etiquetas, más de las que caben "
                                   "en un pliego.")
                  : QStringLiteral("The project has more than %1 labels, more than a sheet can "
                                   "hold.");
    // The four sheet texts take %1, the sheet's size in millimetres. The TooLarge texts also take
    // %2, the largest sheet's size in millimetres.
    case Message::SheetWidthNegative:
        return es ? QStringLiteral("El ancho del pliego, %1 mm, es negativo: un lado del pliego "
                                   "mide 0 mm o más.")
                  : QStringLiteral("The sheet's width of %1 mm is negative: a sheet's side is 0 "
                                   "mm or more.");
    case Message::SheetHeightNegative:
        return es ? QStringLiteral("El alto del pliego, %1 mm, es negativo: un lado del pliego "
                                   "mide 0 mm o más.")
                  : QStringLiteral("The sheet's height of %1 mm is negative: a sheet's side is 0 "
                                   "mm or more.");
    case Message::SheetWidthTooLarge:
        return es ? QStringLiteral("El ancho del pliego, %1 mm, supera el del pliego más grande, "
                                   "%2 mm.")
                  : QStringLiteral("The sheet's width of %1 mm is beyond the largest sheet, %2 "
                                   "mm.");
    case Message::SheetHeightTooLarge:
        return es ? QStringLiteral("El alto del pliego, %1 mm, supera el del pliego más grande, "
                                   "%2 mm.")
                  : QStringLiteral("The sheet's height of %1 mm is beyond the largest sheet, %2 "
                                   "mm.");
    // %1 is a position and %2 a distance, both in millimetres. The two size texts that follow give
    // label sizes and the largest sheet in pixels.
    case Message::LabelTooFar:
        return es ? QStringLiteral("La posición de una etiqueta, %1 mm, está a más de %2 mm del "
                                   "pliego.")
                  : QStringLiteral("A label's position of %1 mm is more than %2 mm away from the "
                                   "sheet.");
    case Message::LabelWidthTooLarge:
        return es ? QStringLiteral("El ancho de una etiqueta, %1 píxeles, supera el del pliego más "
                                   "grande, %2 píxeles.")
                  : QStringLiteral("A label's width of %1 pixels is more than the largest sheet, "
                                   "%2 pixels.");
    case Message::LabelHeightTooLarge:
        return es ? QStringLiteral("El alto de una etiqueta, %1 píxeles, supera el del pliego más "
                                   "grande, %2 píxeles.")
                  : QStringLiteral("A label's height of %1 pixels is more than the largest sheet, "
                                   "%2 pixels.");
    // %1 is the path and %2 a reason. The FileIs and FileNotRegular texts below are short reasons
    // without a final stop, worded to fill that %2.
    case Message::ProjectCannotOpen:
        return es ? QStringLiteral("No se puede abrir el archivo \"%1\". %2")
                  : QStringLiteral("Cannot open file \"%1\". %2");
    case Message::FileIsDirectory:
        return es ? QStringLiteral("Es una carpeta") : QStringLiteral("Is a directory");
    case Message::FileIsPipe:
        return es ? QStringLiteral("Es una tubería con nombre (FIFO)")
                  : QStringLiteral("Is a named pipe (FIFO)");
    case Message::FileIsSocket:
        return es ? QStringLiteral("Es un socket") : QStringLiteral("Is a socket");
    case Message::FileIsDevice:
        return es ? QStringLiteral("Es un dispositivo") : QStringLiteral("Is a device");
    case Message::FileNotRegular:
        return es ? QStringLiteral("No es un archivo común") : QStringLiteral("Not a regular file");
    // The Picture texts use %1 for the picture's name. %2 is seconds, MB, the decoder's name, a
    // signal or an exit code, depending on the case.
    case Message::PictureProcessorTime:
        return es ? QStringLiteral("La imagen \"%1\" se rechaza: decodificarla lleva más de %2 "
                                   "segundos de procesador.")
                  : QStringLiteral("The picture \"%1\" is refused: decoding it takes more than %2 "
                                   "seconds of processor time.");
    case Message::PictureMemory:
        return es ? QStringLiteral("La imagen \"%1\" se rechaza: decodificarla necesita más de %2 "
                                   "MB de memoria.")
                  : QStringLiteral("The picture \"%1\" is refused: decoding it needs more than %2 "
                                   "MB of memory.");
    case Message::PictureHelperHung:
        return es ? QStringLiteral("La imagen \"%1\" se rechaza: su decodificador dejó de "
                                   "trabajar (no usó el procesador durante %2 segundos) y se "
                                   "detuvo.")
                  : QStringLiteral("The picture \"%1\" is refused: its decoder stopped working "
                                   "(it used no processor time for %2 seconds) and was ended.");
    case Message::PictureHelperMissing:
        return es ? QStringLiteral("No se puede leer la imagen \"%1\": el decodificador de "
                                   "imágenes del programa, %2, no está instalado. Lo necesitan las "
                                   "imágenes que no son JPEG, PNG ni BMP; instale el programa de "
                                   "nuevo.")
                  : QStringLiteral("Cannot read the picture \"%1\": the program's picture "
                                   "helper, %2, is not installed. Pictures other than JPEG, PNG "
                                   "and BMP need it; install the program again.");
    // %3 carries the system's reason why the decoder could not run.
    case Message::PictureHelperNotRunnable:
        return es ? QStringLiteral("No se puede leer la imagen \"%1\": el decodificador de "
                                   "imágenes del programa, %2, no se puede ejecutar (%3). Instale "
                                   "el programa de nuevo.")
                  : QStringLiteral("Cannot read the picture \"%1\": the program's picture "
                                   "helper, %2, cannot be run (%3). Install the program again.");
    case Message::PictureHelperCrashed:
        return es ? QStringLiteral("No se puede leer la imagen \"%1\": el decodificador de "
                                   "imágenes del programa falló mientras la decodificaba (señal "
                                   "%2); la próxima imagen inicia uno nuevo.")
                  : QStringLiteral("Cannot read the picture \"%1\": the program's picture "
                                   "helper failed while decoding it (signal %2); the next "
                                   "picture starts a new one.");
    case Message::PictureHelperEnded:
        return es ? QStringLiteral("No se puede leer la imagen \"%1\": el decodificador de "
                                   "imágenes del programa terminó sin responder (código de salida "
                                   "%2); la próxima imagen inicia uno nuevo.")
                  : QStringLiteral("Cannot read the picture \"%1\": the program's picture "
                                   "helper ended without an answer (exit code %2); the next "
                                   "picture starts a new one.");
    case Message::PictureHelperKilled:
        return es ? QStringLiteral("No se puede leer la imagen \"%1\": el decodificador de "
                                   "imágenes del programa fue detenido desde fuera del programa "
                                   "(señal %2) mientras la decodificaba.")
                  : QStringLiteral("Cannot read the picture \"%1\": the program's picture "
                                   "helper was ended from outside the program (signal %2) while "
                                   "decoding it.");
    case Message::PictureHelperUnsound:
        return es ? QStringLiteral("No se puede leer la imagen \"%1\": el decodificador de "
                                   "imágenes del programa dio una respuesta que no es una imagen "
                                   "válida.")
                  : QStringLiteral("Cannot read the picture \"%1\": the program's picture "
                                   "helper gave an answer that is not a sound picture.");
    // %1 name, %2 pixel count, %3 the MB decoding would take, %4 the decode limit in MB.
    case Message::PictureOverDecodeBudget:
        return es ? QStringLiteral("La imagen \"%1\" tiene %2 píxeles: decodificarla ocuparía "
                                   "%3 MB, y las imágenes JPEG, PNG y BMP se decodifican dentro "
                                   "de %4 MB.")
                  : QStringLiteral("The picture \"%1\" has %2 pixels: decoding it would take %3 "
                                   "MB, and JPEG, PNG and BMP pictures are decoded within %4 MB.");
    // %1 names the program that was started. %2 is its exit status here, and in OpenerNoAnswer it
    // is the seconds waited.
    case Message::OpenerExitedWithError:
        return es ? QStringLiteral("%1 terminó con el estado de salida %2.")
                  : QStringLiteral("%1 ended with exit status %2.");
    case Message::OpenerCrashed:
        return es ? QStringLiteral("%1 se detuvo de forma anormal.")
                  : QStringLiteral("%1 stopped abnormally.");
    case Message::OpenerNoAnswer:
        return es ? QStringLiteral("%1 no había terminado tras esperarlo %2 s.")
                  : QStringLiteral("%1 had not finished after a wait of %2 s.");
    // This heading and PicturesPrintBlank end with a colon. Each picture line after them comes
    // from PictureSizes: %1 name, %2 the pixel size drawn, %3 the pixel size wanted. PrintAnyway
    // then asks the question.
    case Message::PicturesPrintSmaller:
        return es ? QStringLiteral("Estas imágenes no se pueden dibujar al tamaño con que se "
                                   "imprimen; se imprimirán al mayor tamaño posible, con menos "
                                   "resolución que la de la impresora:")
                  : QStringLiteral("These pictures cannot be drawn at the size they print at; "
                                   "they will print at the largest size possible, at less than "
                                   "the printer's resolution:");
    case Message::PictureSizes:
        return es ? QStringLiteral("%1: %2 píxeles en lugar de %3")
                  : QStringLiteral("%1: %2 pixels instead of %3");
    case Message::PicturesPrintBlank:
        return es ? QStringLiteral("Estas imágenes no se pueden leer; sus etiquetas quedarán en "
                                   "blanco:")
                  : QStringLiteral("These pictures cannot be read; their labels will be left "
                                   "blank:");
    case Message::PrintAnyway:
        return es ? QStringLiteral("¿Imprimir de todos modos?") : QStringLiteral("Print anyway?");
    // %1 label number, %2 its text, %3 From, %4 Increment, %5 From plus Increment, %6 To. For
    // example, From 10 by 5 gives %5 = 15, so a To of 12 triggers this message. The next case
    // states the same rule for counting down.
    case Message::NumberToNotAboveFrom:
        return es ? QStringLiteral("La etiqueta de número %1 («%2») cuenta hacia arriba desde %3 "
                                   "de a %4: su Hasta, el número del último pliego, debe ser al "
                                   "menos Desde + Incremento (%5), y es %6. Corrija el Hasta o el "
                                   "Incremento de la etiqueta.")
                  : QStringLiteral("Number label %1 (“%2”) counts up from %3 by %4: its "
                                   "To, the number of the last sheet, must be at least From + "
                                   "Increment (%5), and it is %6. Correct the label's To or "
                                   "Increment.");
    case Message::NumberToNotBelowFrom:
        return es ? QStringLiteral("La etiqueta de número %1 («%2») cuenta hacia abajo desde %3 "
                                   "de a %4: su Hasta, el número del último pliego, debe ser a lo "
                                   "sumo Desde + Incremento (%5), y es %6. Corrija el Hasta o el "
                                   "Incremento de la etiqueta.")
                  : QStringLiteral("Number label %1 (“%2”) counts down from %3 by %4: its "
                                   "To, the number of the last sheet, must be at most From + "
                                   "Increment (%5), and it is %6. Correct the label's To or "
                                   "Increment.");
    // %3 From, %4 To, %5 the Increment, which must be at least 1 when To lies above From.
    case Message::NumberStepNotUp:
        return es ? QStringLiteral("La etiqueta de número %1 («%2») va desde %3 hasta %4: su "
                                   "Incremento debe ser al menos 1, y es %5. Corrija el "
                                   "Incremento o el Hasta de la etiqueta.")
                  : QStringLiteral("Number label %1 (“%2”) goes from %3 up to %4: its "
                                   "Increment must be at least 1, and it is %5. Correct the "
                                   "label's Increment or To.");
    // %1 is whatever is being opened; the text ends in an ellipsis.
    case Message::OpeningWithDesktop:
        return es ? QStringLiteral("Abriendo %1…") : QStringLiteral("Opening %1…");
    }
    // Reached only for a value with no case above, such as a Message built from an out-of-range
    // integer; the result is an empty QString.
    return {};
}

// Lists every Message from SpoolerUnanswered to kLastMessage, so each can be passed to
// messageText. The count is kLastMessage minus SpoolerUnanswered, plus one.
QList<Message> allMessages()
{
    // An empty list is returned if kLastMessage compares below SpoolerUnanswered.
    QList<Message> all;
    // Casts each integer in the range back to Message, so the enumerators must be consecutive. A
    // gap would produce a value with no case, and messageText returns an empty text for it.
    for (int m = int(Message::SpoolerUnanswered); m <= int(kLastMessage); ++m)
        all.append(Message(m));
    // Returned by value; each call builds a new list.
    return all;
}
