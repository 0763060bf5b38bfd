// Starts a program and prints how long it took until its first window was mapped on the X
// display, and until the program first drew into that window (its first frame), in
// milliseconds, and the processor time the program took (its user and system time: what other
// programs running at the same time add least to); then ends it. Prints nothing when no frame
// came within 30 seconds.
//     startup-timer PROGRAM [ARGUMENT]...

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/resource.h>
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
    int DamageBase, DamageErrorBase;
    if (!XDamageQueryExtension(X, &DamageBase, &DamageErrorBase)) {
        std::fprintf(stderr, "startup-timer: the X display has no DAMAGE extension\n");
        return 1;
    }
    // Without a window manager a top-level window is created and mapped as a child of the root.
    XSelectInput(X, DefaultRootWindow(X), SubstructureNotifyMask);
    XSync(X, False);
    const auto Start = std::chrono::steady_clock::now();
    auto Elapsed = [Start] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
            .count();
    };
    const pid_t Child = fork();
    if (Child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    Window Shown = None;
    double Mapped = 0;
    bool Drawn = false;
    while (!Drawn) {
        if (!XPending(X)) {
            pollfd Connection = {ConnectionNumber(X), POLLIN, 0};
            if (poll(&Connection, 1, 30000) <= 0)
                break;
        }
        XEvent Event;
        XNextEvent(X, &Event);
        if (Event.type == CreateNotify && !Event.xcreatewindow.override_redirect) {
            // Watched from its creation, so that no drawing is missed however soon it comes. A
            // window whose background is none is not cleared by the server when mapped: its
            // first damage is the program's own drawing.
            XDamageCreate(X, Event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (Event.type == MapNotify && !Event.xmap.override_redirect && Shown == None) {
            Shown = Event.xmap.window;
            Mapped = Elapsed();
        } else if (Event.type == DamageBase + XDamageNotify && Shown != None) {
            Drawn = reinterpret_cast<const XDamageNotifyEvent &>(Event).drawable == Shown;
        }
    }
    const double Frame = Elapsed();
    kill(Child, SIGTERM);
    rusage Usage;
    wait4(Child, nullptr, 0, &Usage);
    auto Milliseconds = [](timeval Time) { return Time.tv_sec * 1e3 + Time.tv_usec / 1e3; };
    if (Drawn)
        std::printf("%.1f %.1f %.1f\n", Mapped, Frame,
                    Milliseconds(Usage.ru_utime) + Milliseconds(Usage.ru_stime));
    return Drawn ? 0 : 1;
}
