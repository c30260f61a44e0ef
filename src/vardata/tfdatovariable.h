#pragma once

#include "labels/label_data.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <memory>
#include <set>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPainter;
class QPushButton;
class QStatusBar;

// Modal editor of one variable label's list: texts (kind 1) or image file paths (kind 2), one item
// per row. It starts from the items of the main window's list box that mirrors the label and never
// touches the label or that list box; after OK its caller reads ListBox1 and problemas.
//
// For image lists it marks unusable items (missing file, extension the loader does not know,
// failed load) in red, previews the clicked item, opens an item with its associated program on a
// double-click, and lists the image files of chosen folders in a text file.
class TFDatoVariable : public QDialog
{
    Q_OBJECT
public:
    // label (its kind and datosFallidos) and source are read here only, while the dialog is built.
    TFDatoVariable(QWidget* owner, const LabelData* label, const QListWidget& source);
    ~TFDatoVariable() override;

    // Commands.
    void BtnPasteClick();
    void insertaPortapapeles();
    void BtnAddClick();
    void eliminaSeleccionados();
    // Puts the selected items, in list order, on the clipboard, each followed by a line end.
    void Copy1Click();
    void BtnSelectAllClick();
    void Edit1Change();
    void PopupMenu1Popup();
    // Chooses folders and opens a text file listing their image files (image lists only).
    void BtnDirClick();

    // Image checks and preview (image lists only; text lists ignore them).
    // True when item cannot be printed: it is in problemas, or no file or folder has that path, or
    // its extension is not an image extension; the last two add it to problemas. index -1: false.
    bool esProblema(const QString& item, int32_t index);
    // Shows LabelProblemas when an item up to and including the first problem is one; items after
    // the first problem are left to painting. Returns whether a problem was found.
    bool revisaProblemas();
    // Makes item 0 current and previews it (or shows LabelProblemas when it is a problem); an
    // empty list empties the preview and hides LabelProblemas.
    void muestraPrimerDato();
    // Previews the current item, warning (caption "Error") and recording it in problemas when it
    // cannot be used. Ignored after a press on no item, and while a preview is being loaded.
    void ListBox1Click();
    // Opens the current item with its associated program.
    void ListBox1DblClick();
    void Image1DblClick();
    // Draws one row of ListBox1 into rect.
    void ListBox1DrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
    // Draws image fitted and centred into the preview box; throws Exception "Invalid image." for
    // an image without pixels, leaving the box empty.
    void dibujaVistaPrevia(const QImage& image);
    // The preview box as last drawn; null when empty.
    QImage vistaPrevia() const { return m_vista; }

    int32_t tipoLista = LabelNumero; // LabelTexto: texts, LabelImagen: picture paths
    bool clicEnVacio = false;
    std::set<QString> problemas; // image items known to be unusable; exact, case-sensitive texts
    std::unique_ptr<QImage> imagenPrevia; // the image last loaded for the preview

    QStatusBar* StatusBar1;
    QFrame* Panel1;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QFrame* PanelInfo;
    QLabel* LabelInfo;
    QPushButton* BtnDir;
    QFrame* Panel2;
    QListWidget* ListBox1;
    QPushButton* BtnPaste;
    QPushButton* BtnInsertar;
    QPushButton* BtnSelectAll;
    QPushButton* BtnDelete;
    QLabel* LabelProblemas;
    QLabel* Image1;
    QLineEdit* Edit1;
    QPushButton* BtnAdd;
    QMenu* PopupMenu1;
    QAction* Copy1;
    QAction* Paste1;
    QAction* Insert1;
    QAction* Delete1;
    QAction* SelectAll1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createComponents();
    void seguimientoLista();
    void vaciaVistaPrevia();
    void avisa(const QString& item, const QString& reason);
    bool ListBox1KeyDown(QKeyEvent* event);
    void ListBox1MouseDown(const QPoint& pos);
    void hazActual(int row);

    QImage m_vista;
    bool m_cargandoVista = false;
};
