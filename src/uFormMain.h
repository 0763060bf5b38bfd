#pragma once

#include "uConversion.h"
#include "ui_uFormMain.h"

#include <QHash>
#include <QWidget>
#include <optional>

// The program's window: the log on the left, the information panel on the right. It owns the
// conversion and is its host: the log is Memo, the name prompt a QInputDialog.
class TFormMain : public QWidget, public TConversion, public Ui::TFormMain
{
    Q_OBJECT

public:
    explicit TFormMain(QWidget *Parent = nullptr);
    ~TFormMain() override;

    // Takes files as a drop of them: from the desktop's "Open with", or dropped on the window.
    void OpenFiles(const QStringList &Files);

    // Event handlers, each run guarded.
    void ButtonOpenClick();
    // A drop of Count items, FirstName the full path of the first one.
    void WMDropFiles(qsizetype Count, const QString &FirstName);
    void FormKeyUp(int Key);
    void LinkLabelEmailClick();
    void ImagePayPalClick();
    void ImageKorvaneClick();

protected:
    void AddMessage(const QString &Text) override;
    bool InputQuery(const QString &Caption, const QString &Prompt, QString &Value) override;
    // Whether malformed time fields are to be read as players read them.
    bool AskToRepair();

    void showEvent(QShowEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void dragEnterEvent(QDragEnterEvent *Event) override;
    void dropEvent(QDropEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void FormCreate();
    void FormShow();
    void ScreenChanged();
    // Centres the window once more, with its frame, when the window manager has framed it.
    void CentreWithFrame();
    void ShowPictures();
    // Sizes the labels and the button to their texts, so that no font clips them.
    void FitTexts();
    // Runs one handler as the application's error report would: the silent abort is swallowed,
    // any other failure shown in a message box; nothing leaves the handler.
    template<typename THandler> void Guarded(THandler &&Handler);
    void OpenAddress(const QString &Address);
    void PreviewKey(QKeyEvent *Key);
    // The window's share of its children's events: true when the key is taken.
    bool ChildKey(QObject *Watched, QKeyEvent *Key);
    void LinkLabelEmailFocusIn(Qt::FocusReason Reason);
    void PictureMouseUp(QWidget *Picture, QMouseEvent *Mouse);
    // OpenSubtitleFile, with the question of the repairs where they would convert the file.
    void ConvertFile(const QString &FileName);

    QHash<const QLabel *, QRect> FDesigned; // each label's place in the layout, as designed
    bool FEscapePressed = false; // an Escape release counts only after its press here
    std::optional<quint64> FEscapeReleasedAt; // time of the last Escape release here
    bool FCreated = false;
    bool FFramed = false; // centred with its frame
    bool FFrameWatched = false; // the window manager tells the frame (X11)
    qreal FDensity = 0; // the screen density the pictures and the texts are drawn for
};
