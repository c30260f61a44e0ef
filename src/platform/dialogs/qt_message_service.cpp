/*
 * Shows modal QMessageBox boxes for the message service. programMessage shows text with one OK
 * button and no icon. systemMessage maps the service's button set and icon onto Qt's, then turns
 * the pressed button back into the service's Id values.
 */
#include "platform/dialogs/qt_message_service.h"

#include <QMessageBox>

void QtMessageService::programMessage(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
}

int QtMessageService::systemMessage(
    QWidget* owner, const QString& text, const QString& caption, Buttons buttons, Icon icon)
{
    // Starts empty; each of the four Buttons cases sets it before the box is built.
    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case Buttons::Ok:
        standard = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Information:
        qicon = QMessageBox::Information;
        break;
    case Icon::Warning:
        qicon = QMessageBox::Warning;
        break;
    case Icon::Error:
        qicon = QMessageBox::Critical;
        break;
    case Icon::Question:
        qicon = QMessageBox::Question;
        break;
    }
    QMessageBox box(qicon, caption, text, standard, owner);
    // exec returns the pressed standard button. Any result other than Yes, No or Ok maps to
    // IdCancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    case QMessageBox::Ok:
        return IdOk;
    default:
        return IdCancel;
    }
}
