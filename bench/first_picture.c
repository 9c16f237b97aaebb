// Start to first picture, seen from outside: runs a program on the current X display and
// prints the milliseconds from its exec until the root window first differs from how it
// looked before, polling the screen through MIT-SHM every millisecond.
//
//     first_picture TIMEOUT_MS PROGRAM [ARG...]
//
// The program's stdout is dropped; it is ended (SIGTERM) once its picture is seen. Exit status 1
// when it exits first, nothing changes within TIMEOUT_MS or the display offers no MIT-SHM.
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

typedef struct {
    Display* display;
    Window root;
    XImage* image;
    XShmSegmentInfo shm;
    size_t bytes;
} Poller;

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static void sleepUntilMs(double ms) {
    const long long ns = (long long)(ms * 1e6);
    const struct timespec t = {(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) == EINTR) {
    }
}

static int fail(const char* what, int status) {
    fprintf(stderr, "first_picture: %s\n", what);
    return status;
}

static int failWithErrno(const char* what, int status) {
    fprintf(stderr, "first_picture: %s: %s\n", what, strerror(errno));
    return status;
}

static int openScreen(Poller* s) {
    s->display = XOpenDisplay(NULL);
    if (!s->display) return fail("cannot open the display", 0);
    if (!XShmQueryExtension(s->display)) return fail("the display has no MIT-SHM", 0);
    const int n = DefaultScreen(s->display);
    s->root = RootWindow(s->display, n);
    s->image = XShmCreateImage(s->display, DefaultVisual(s->display, n),
                               (unsigned)DefaultDepth(s->display, n), ZPixmap, NULL, &s->shm,
                               (unsigned)DisplayWidth(s->display, n),
                               (unsigned)DisplayHeight(s->display, n));
    if (!s->image) return fail("XShmCreateImage failed", 0);
    s->bytes = (size_t)s->image->bytes_per_line * (size_t)s->image->height;
    s->shm.shmid = shmget(IPC_PRIVATE, s->bytes, IPC_CREAT | 0600);
    if (s->shm.shmid < 0) return failWithErrno("shmget", 0);
    s->shm.shmaddr = s->image->data = shmat(s->shm.shmid, NULL, 0);
    // Marked for removal now, so that no segment outlives this process.
    shmctl(s->shm.shmid, IPC_RMID, NULL);
    if (s->shm.shmaddr == (void*)-1) return failWithErrno("shmat", 0);
    s->shm.readOnly = False;
    if (!XShmAttach(s->display, &s->shm)) return fail("XShmAttach failed", 0);
    return 1;
}

static int grab(Poller* s) {
    return XShmGetImage(s->display, s->root, s->image, 0, 0, AllPlanes);
}

// Starts the program; a pipe closed by a successful exec tells an exec failure apart.
static pid_t launch(char** argv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return failWithErrno("pipe", -1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Only the figure goes to stdout.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        const int error = errno;
        if (write(fds[1], &error, sizeof error) < 0) _exit(127);
        _exit(127);
    }
    close(fds[1]);
    int error = 0;
    const ssize_t got = pid > 0 ? read(fds[0], &error, sizeof error) : 0;
    close(fds[0]);
    if (pid < 0) return failWithErrno("fork", -1);
    if (got > 0) {
        fprintf(stderr, "first_picture: cannot run %s: %s\n", argv[0], strerror(error));
        waitpid(pid, NULL, 0);
        return -1;
    }
    return pid;
}

// Asks the program to quit, and kills it when it has not within two seconds.
static void finish(pid_t pid) {
    kill(pid, SIGTERM);
    const double deadline = nowMs() + 2000;
    while (waitpid(pid, NULL, WNOHANG) == 0) {
        if (nowMs() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, NULL, 0);
            return;
        }
        sleepUntilMs(nowMs() + 5);
    }
}

// Milliseconds from `start` to the first poll that sees a change from `empty`; -1 on none,
// with `*exited` set when the program has exited (and been waited for).
static double watch(Poller* s, const char* empty, pid_t pid, double start, double timeoutMs,
                    int* exited) {
    for (double tick = start + 1;; tick += 1) {
        sleepUntilMs(tick);
        const double polled = nowMs();
        if (polled - start > timeoutMs) {
            fprintf(stderr, "first_picture: no picture within %.0f ms\n", timeoutMs);
            return -1;
        }
        if (!grab(s)) return fail("XShmGetImage failed", -1);
        if (memcmp(s->image->data, empty, s->bytes) != 0) return polled - start;
        if (waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "first_picture: the program exited before showing a picture\n");
            *exited = 1;
            return -1;
        }
        // A late poll is not made up for with a burst of polls.
        if (nowMs() > tick + 1) tick = nowMs();
    }
}

int main(int argc, char** argv) {
    if (argc < 3 || atof(argv[1]) <= 0) {
        fprintf(stderr, "usage: first_picture TIMEOUT_MS PROGRAM [ARG...]\n");
        return 2;
    }
    Poller screen;
    if (!openScreen(&screen) || !grab(&screen)) return 1;
    char* empty = malloc(screen.bytes);
    if (!empty) return failWithErrno("malloc", 1);
    memcpy(empty, screen.image->data, screen.bytes);
    const double start = nowMs();
    const pid_t pid = launch(argv + 2);
    if (pid < 0) return 1;
    int exited = 0;
    const double ms = watch(&screen, empty, pid, start, atof(argv[1]), &exited);
    if (!exited) finish(pid);
    if (ms < 0) return 1;
    printf("%.1f\n", ms);
    return 0;
}
