// Preloaded into sublexa-convert by the tests to play file systems and events that this machine
// cannot mount or cause on demand. SUBLEXA_SHIM lists what to play, comma-separated:
//   no-tmpfile     anonymous files are refused (EOPNOTSUPP), as on FAT, exFAT and most shares
//   no-link        hard links are refused (EPERM), as on FAT and exFAT
//   no-noreplace   renames with flags are refused (EINVAL), as by some network file systems
//   taken          another program takes the output's name just before the file is named
//   sync-fails     syncing the data fails (EIO), as on a failing disk
//   first-sync-fails  the first sync fails (EIO) and the next ones succeed, as on a disk that
//                  lost one write
//   signal=N       the signal N arrives while the data is synced
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Plays(const char *What)
{
    const char *List = getenv("SUBLEXA_SHIM");
    size_t Length = strlen(What);
    for (const char *P = List; P && *P; P = strchr(P, ',') ? strchr(P, ',') + 1 : NULL)
        if (strncmp(P, What, Length) == 0
            && (P[Length] == ',' || P[Length] == '\0' || P[Length] == '='))
            return 1;
    return 0;
}

static void *Next(const char *Name)
{
    return dlsym(RTLD_NEXT, Name);
}

// Puts another file at Path, as a program racing for the same name would.
static void TakeName(const char *Path)
{
    if (!Plays("taken"))
        return;
    int (*RealOpen)(const char *, int, ...) = Next("open");
    int Fd = RealOpen(Path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (Fd >= 0) {
        if (write(Fd, "other", 5) != 5)
            abort();
        close(Fd);
    }
}

static int OpenWith(const char *Name, const char *Path, int Flags, mode_t Mode)
{
    if (Plays("no-tmpfile") && (Flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    int (*Real)(const char *, int, ...) = Next(Name);
    return Real(Path, Flags, Mode);
}

#define OPEN(Name)                                                                                 \
    int Name(const char *Path, int Flags, ...)                                                     \
    {                                                                                              \
        va_list Arguments;                                                                         \
        va_start(Arguments, Flags);                                                                \
        mode_t Mode = (Flags & O_CREAT) || (Flags & O_TMPFILE) == O_TMPFILE                        \
            ? va_arg(Arguments, mode_t)                                                            \
            : 0;                                                                                   \
        va_end(Arguments);                                                                         \
        return OpenWith(#Name, Path, Flags, Mode);                                                 \
    }
OPEN(open)
OPEN(open64)

int link(const char *From, const char *To)
{
    TakeName(To);
    if (Plays("no-link")) {
        errno = EPERM;
        return -1;
    }
    int (*Real)(const char *, const char *) = Next("link");
    return Real(From, To);
}

int linkat(int FromFolder, const char *From, int ToFolder, const char *To, int Flags)
{
    TakeName(To);
    if (Plays("no-link")) {
        errno = EPERM;
        return -1;
    }
    int (*Real)(int, const char *, int, const char *, int) = Next("linkat");
    return Real(FromFolder, From, ToFolder, To, Flags);
}

int renameat2(int FromFolder, const char *From, int ToFolder, const char *To, unsigned Flags)
{
    TakeName(To);
    if (Plays("no-noreplace") && Flags != 0) {
        errno = EINVAL;
        return -1;
    }
    int (*Real)(int, const char *, int, const char *, unsigned) = Next("renameat2");
    return Real(FromFolder, From, ToFolder, To, Flags);
}

int fdatasync(int Fd)
{
    const char *Signal = getenv("SUBLEXA_SHIM") ? strstr(getenv("SUBLEXA_SHIM"), "signal=") : NULL;
    if (Signal)
        raise(atoi(Signal + 7));
    static int Synced = 0; // the flushes are made one after the other
    if (Plays("sync-fails") || (Plays("first-sync-fails") && Synced++ == 0)) {
        errno = EIO;
        return -1;
    }
    int (*Real)(int) = Next("fdatasync");
    return Real(Fd);
}
