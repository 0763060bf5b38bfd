#pragma once

// What the window asks of the desktop it runs on; one source per platform, chosen by the build.

#include <QString>
#include <functional>

class QWidget;

// Makes the font the window is laid out for, Tahoma, known to Qt where the system has it but
// does not say so (Wine's fonts, beside fontconfig's); on Windows the system's fonts are all.
void AddWindowFonts();

// Asks for the subtitle file to convert; empty when cancelled. A typed name is taken as it is.
// Nothing of the dialog is kept, neither by the program nor in the user's settings: on Windows
// it is the system's own, starting where Windows starts a program's dialog (its memory of the
// last folder, else the user's documents); elsewhere Qt's, in the current folder.
QString ChooseFileToOpen(QWidget *Parent);

// Where a window manager frames Window and says how wide the frame is once the window shows, at
// a time of its own (X11): calls Changed each time it says so, and answers true. Elsewhere the
// frame is the system's, known as the window is placed: false.
bool WatchFrame(QWidget *Window, std::function<void()> Changed);
