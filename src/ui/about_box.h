#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// Product title, version, description, authorship, the maker's web page and a legal notice.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    QPushButton* OKButton;
    QLabel* Label1;
    QLabel* Label2;

    // Opens the maker's web page (text 146 of the current language).
    void Label1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The program icon, 256 x 256 with transparency.
QPixmap programIconPicture();
