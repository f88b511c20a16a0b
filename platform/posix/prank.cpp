// The terminal keeps its line discipline (Ctrl-C, Ctrl-\ and Ctrl-Z do what
// they always do); only echo goes. Every signal that ends a run, or stops
// it, first puts the user's settings back; then it takes its default
// action, so the status is the one it always gives. Handlers call only
// async-signal-safe functions, and run with each other's signals blocked.
#include "platform/posix/prank.h"

#include <errno.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

const int ENDING[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM};

sigset_t handled;
termios users;                   // the settings as the user has them
termios ours;                    // the same with echo off
volatile sig_atomic_t holding;   // the run goes on, standard input a terminal
volatile sig_atomic_t quiet;     // the run's settings are on the terminal

// Whether the run is the terminal's foreground job. In the background a
// change of the settings would stop it (SIGTTOU), and the terminal, its
// settings and what is typed are the shell's.
bool in_front() {
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

bool same_settings(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
        return false;
    for (unsigned i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return false;
    return true;
}

// What was typed during the run goes: no key of a panicking victim turns
// into a command for the shell.
void make_users() {
    if (!quiet) return;
    quiet = 0;
    if (in_front()) {
        tcflush(STDIN_FILENO, TCIFLUSH);
        tcsetattr(STDIN_FILENO, TCSANOW, &users);
        return;
    }
    // A shell has taken the terminal back already (the run's parent ended
    // or stopped first, or the run was continued in the background): where
    // the terminal still has the run's settings, the user's go back, with
    // SIGTTOU held off, which would stop the run for it. The keys typed
    // are the shell's now.
    termios now;
    if (tcgetattr(STDIN_FILENO, &now) != 0 || !same_settings(now, ours)) return;
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(STDIN_FILENO, TCSANOW, &users);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Echo off. A terminal that echoes has the user's settings: after a stop
// the shell may have put its own back, and those are kept for the end.
void make_quiet() {
    if (!holding) return;
    if (!in_front()) {
        make_users();
        return;
    }
    termios now;
    if (tcgetattr(STDIN_FILENO, &now) != 0) return;
    if (quiet && !(now.c_lflag & (ECHO | ECHONL))) return;
    users = now;
    now.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    quiet = tcsetattr(STDIN_FILENO, TCSANOW, &now) == 0;
    // As the terminal reports them back: it may keep fewer than were set.
    if (quiet && tcgetattr(STDIN_FILENO, &ours) != 0) ours = now;
}

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = handled;
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// The signal again, with its default action: pending until the handler
// lets it through.
void raise_by_default(int signal_number) {
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void let_through(int signal_number) {
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal_number);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
}

void on_ending(int signal_number) {
    make_users();
    raise_by_default(signal_number);
    let_through(signal_number);
    // Still here: the process is a container's first (PID 1), which no
    // signal without a handler reaches. The status a shell would give.
    _exit(128 + signal_number);
}

void on_stop(int) {
    int saved = errno;
    make_users();
    raise_by_default(SIGTSTP);
    // The shell may see the job stopped (a script that started the run
    // stops at once) and continue it before this handler is through: a
    // stop after that would hold the run for good. A continue that comes
    // later takes the pending stop away itself.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT)) signal(SIGTSTP, SIG_IGN);
    let_through(SIGTSTP);  // stopped here until continued
    install(SIGTSTP, on_stop);
    make_quiet();
    errno = saved;
}

// Also after a stop no handler saw (SIGSTOP, SIGTTOU).
void on_continue(int) {
    int saved = errno;
    make_quiet();
    errno = saved;
}

// A signal the run was started with ignored stays ignored (nohup, a
// shell's background job).
bool ignored(int signal_number) {
    struct sigaction now;
    return sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

}  // namespace

void prank_begin() {
    // Ctrl-\ would leave a core file beside the note.
    rlimit core;
    if (getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &core);
    }
    sigemptyset(&handled);
    for (int s : ENDING) sigaddset(&handled, s);
    sigaddset(&handled, SIGTSTP);
    sigaddset(&handled, SIGCONT);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    for (int s : ENDING)
        if (!ignored(s)) install(s, on_ending);
    if (!ignored(SIGTSTP)) install(SIGTSTP, on_stop);
    install(SIGCONT, on_continue);
    holding = isatty(STDIN_FILENO);
    make_quiet();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void prank_end() {
    sigset_t before;
    sigprocmask(SIG_BLOCK, &handled, &before);
    make_users();
    holding = 0;
    sigprocmask(SIG_SETMASK, &before, nullptr);
}
