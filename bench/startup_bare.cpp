// The start-up benchmark's reference: a bare Qt window of the program's size, with a menu bar
// and a status bar, shown as the program shows its window (see startup_bench.cpp).

#include "startup_probe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    startup::Sonda sonda(app);
    QMainWindow ventana;
    ventana.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    ventana.statusBar()->showMessage(QStringLiteral("Ready"));
    ventana.setCentralWidget(new QWidget);
    ventana.resize(1020, 670);
    ventana.show();
    return app.exec();
}
