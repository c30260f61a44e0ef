#pragma once

#include <QDialog>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <array>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// What the print dialog shows of the main window, and the window's sheet-count box, which the
// dialog writes on every change of its own count (so the project's count follows, also when the
// dialog is then cancelled).
struct VentanaParaImprimir {
    QPointer<QLineEdit> Edit10;
    QString impresora; // the printer as the window shows it
    QString papel; // "Paper: A4"
    QString tamano; // "Size: 210 × 297  mm"
};

// The print dialog: printer and paper, the project's sheet count, the whole series or a range of
// sheets, copies and collation. OK (BtnPrint) closes it only when the count is above 0 and, in
// range mode, both ends of the range lie between 1 and the count.
class TFPrint : public QDialog
{
    Q_OBJECT
public:
    // Without a window (null) the dialog shows only its captions and refuses every range.
    explicit TFPrint(QWidget* owner, const VentanaParaImprimir* ventana = nullptr);

    // Outputs, read after the dialog was accepted.
    int copias() const; // 1 to 10000
    bool intercalar() const; // CheckBox1 ticked, also while it is disabled
    bool porPaginas() const; // RadioButton2: print the range of Edit1

    QFrame* Panel1;
    QPushButton* BtnPrint;
    QPushButton* BtnCancel;
    QGroupBox* GroupBox1;
    QLabel* LPrinter;
    QLabel* LFormat;
    QLabel* LPaperSize;
    QGroupBox* GroupBox2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* Edit1;
    QGroupBox* GroupBox3;
    QLabel* LNCopies;
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox1;
    std::array<QPixmap, 2> ImageList1; // 0 collated, 1 not collated; 106 x 45
    QLabel* Image1;
    QLabel* LInstructions;
    QLabel* LNPliegos;
    QLineEdit* ENPliegos;

    void BtnPrintClick();
    void ENPliegosChange();
    void SpinEdit1Change();
    void CheckBox1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString conteoVentana() const;

    VentanaParaImprimir m_ventana;
};
