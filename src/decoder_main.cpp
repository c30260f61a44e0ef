// tallivero-decoder: the picture helper of the program (see images/picture_decoder.h). Started by
// the program as "tallivero-decoder --serve FD" with the connected socket FD; answers picture
// requests on it until the program closes it.
#include "images/picture_decoder.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 3 || std::strcmp(argv[1], "--serve") != 0) {
        std::fprintf(stderr, "%s is started by the program to decode pictures\n", argv[0]);
        return 2;
    }
    bool number = false;
    const int fd = QByteArray(argv[2]).toInt(&number);
    if (!number || fd < 3)
        return 2;
    // Pictures are drawn off screen: fonts and painting need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return servePictureRequests(fd);
}
