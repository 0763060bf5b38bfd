// Starts a program and prints how long it took until its first window was mapped on the X
// display, in milliseconds; then ends it.
//     startup-timer PROGRAM [ARGUMENT]...

#include <X11/Xlib.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup-timer PROGRAM [ARGUMENT]...\n");
        return 2;
    }
    Display *X = XOpenDisplay(nullptr);
    if (!X) {
        std::fprintf(stderr, "startup-timer: no X display\n");
        return 1;
    }
    // Without a window manager a top-level window is mapped as a child of the root.
    XSelectInput(X, DefaultRootWindow(X), SubstructureNotifyMask);
    XSync(X, False);
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    for (XEvent Event;;) {
        XNextEvent(X, &Event);
        if (Event.type == MapNotify && !Event.xmap.override_redirect)
            break;
    }
    const auto Elapsed = std::chrono::steady_clock::now() - Start;
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(Elapsed).count());
    kill(Child, SIGTERM);
    waitpid(Child, nullptr, 0);
    return 0;
}
