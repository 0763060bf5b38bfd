// The reference for start-up time: a Qt Widgets program that only shows an empty window.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.resize(1018, 460);
    Window.show();
    return Application.exec();
}
