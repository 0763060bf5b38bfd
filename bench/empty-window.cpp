// The reference for start-up time: a Qt Widgets program that only shows an empty window; with
// --label, the same window with one line of text, to show what drawing any text costs at start.

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QWidget Window;
    Window.resize(1018, 460);
    if (argc > 1 && std::strcmp(argv[1], "--label") == 0)
        new QLabel(QStringLiteral("Sublexa"), &Window);
    Window.show();
    return Application.exec();
}
