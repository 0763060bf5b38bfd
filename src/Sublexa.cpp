#include "uFormMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("Sublexa"));
    Application.setApplicationVersion(QStringLiteral(SUBLEXA_VERSION));
    Application.setWindowIcon(QIcon(QStringLiteral(":/images/icon-256.png")));
    TFormMain FormMain;
    FormMain.show();
    return Application.exec();
}
