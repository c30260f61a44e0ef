#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the sheet's width and height in millimetres when no printer can tell them.
// OK closes the dialog only when both sizes are numbers above 0 and at most maxMillimetres.
class TFPapel : public QDialog
{
    Q_OBJECT
public:
    explicit TFPapel(QWidget* owner);

    static constexpr double maxMillimetres = 10000.0;

    // The typed sizes in millimetres; valid after the dialog was accepted.
    double anchoMm() const { return m_ancho; }
    double altoMm() const { return m_alto; }

    QLabel* Label5;
    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label3;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label4;
    QPushButton* Button1;
    QPushButton* Button2;

    void accept() override;

private:
    double m_ancho = 0.0;
    double m_alto = 0.0;
};

// A length typed by the user in millimetres: the user's decimal separator or a full stop, blanks
// around it allowed. Returns false for anything else.
bool parseMillimetres(const QString& text, double* millimetres);
