#pragma once

#include "images/bordes.h"
#include "images/margenes_logic.h"

#include <QDialog>
#include <QImage>

#include <cstdint>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Places the background picture on the paper: four margins typed in millimetres, moved a
// millimetre at a time, or computed by one of four fit modes, with a preview at the paper's
// aspect. Works on its own copy; OK (Button1) writes the margins and the fit mode through the
// pointers given at construction and accepts; Cancel and Esc change nothing.
class TFMargenes : public QDialog
{
    Q_OBJECT
public:
    // imagen: the picture, not owned, must outlive the dialog. bordesDestino and ajusteDestino
    // give the starting values and receive the result of OK; either may be null.
    TFMargenes(QWidget* owner, const QImage* imagen, Bordes* bordesDestino, int32_t* ajusteDestino,
        const EntornoMargenes& entorno);

    const Bordes& bordesActuales() const { return bordes; }

    QGroupBox *GroupBox3, *GroupBox4, *GroupBox1, *GroupBox2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QToolButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QFrame* Panel1;
    QLabel* Image1;
    QWidget* Bevel1;
    QPushButton *Button1, *Button2;

    // Handlers, public so tests can drive them as the controls do.
    // True when the key may go into sender; false: dropped with a beep.
    bool Edit1KeyPress(QLineEdit* sender, QChar key);
    void Edit1Change(QLineEdit* sender);
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void CheckBox4Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ajustarVistaPrevia();
    void dibujarVistaPrevia();
    void mostrarDimensionesImagen();
    void ajustarAlto();
    void escribirEdits();
    void soloMarcada(QCheckBox* box);
    void mover(int32_t dx, int32_t dy);

    const QImage* imagen;
    Bordes bordes;
    Bordes* bordesDestino;
    bool eventosActivos = false;
    EntornoMargenes entorno;
    int32_t* ajusteDestino;
    int32_t ajuste = ajusteAnchoPagina;
};
