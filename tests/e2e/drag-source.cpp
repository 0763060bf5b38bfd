// A program to drag files from, as from a file manager: pressed with the mouse, its window starts
// a real drag of the files named on its command line, as file URLs. It quits a while after the
// drop, since the target reads the dropped data from it after the drag.

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

class TDragSource : public QLabel
{
public:
    explicit TDragSource(const QList<QUrl> &Urls) : QLabel(QStringLiteral("drag")), FUrls(Urls) { }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *Data = new QMimeData;
        Data->setUrls(FUrls);
        auto *Drag = new QDrag(this);
        Drag->setMimeData(Data);
        Drag->exec(Qt::CopyAction);
        QTimer::singleShot(3000, qApp, &QApplication::quit);
    }

private:
    QList<QUrl> FUrls;
};

int main(int argc, char *argv[])
{
    QApplication Application(argc, argv);
    QList<QUrl> Urls;
    for (const QString &File : Application.arguments().mid(1))
        Urls << QUrl::fromLocalFile(File);
    TDragSource Source(Urls);
    Source.setWindowTitle(QStringLiteral("drag-source"));
    Source.resize(100, 100);
    Source.move(0, 0);
    Source.show();
    return Application.exec();
}
