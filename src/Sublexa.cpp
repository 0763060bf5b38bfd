#include "uApplication.h"
#include "uFileSystem.h"
#include "uFormMain.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    Application.setApplicationVersion(QStringLiteral(SUBLEXA_VERSION));
    InitializeApplication(Application);
    TFormMain FormMain;
    FormMain.show();
    // Files handed over by the desktop ("Open with") are taken as a drop, once the window shows.
    const QStringList Files = ProgramArguments(argc, argv); // as they are, not as Qt decodes them
    if (!Files.isEmpty())
        QTimer::singleShot(0, &FormMain, [&FormMain, Files] { FormMain.OpenFiles(Files); });
    return Application.exec();
}
