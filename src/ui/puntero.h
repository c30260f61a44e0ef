#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's own message form: a picture, the message text and one acknowledge button.
// Fixed size: 428 x 169 when built, grown by muestra() where its text needs more room.
class TFPuntero : public QDialog
{
    Q_OBJECT
public:
    explicit TFPuntero(QWidget* owner);

    // Shows text (plain, wrapped at blanks) with caption in the title bar, and sizes the form so
    // that all of the text shows.
    void muestra(const QString& text, const QString& caption);

    QLabel* Image1;
    QLabel* Label1;
    QPushButton* Button1;
};

// Shows text in a TFPuntero owned by owner, with caption in its title bar; returns when closed.
void muestraMensaje(QWidget* owner, const QString& text, const QString& caption);

// The picture of the message form, 150 x 130 with transparency.
QPixmap punteroPicture();
