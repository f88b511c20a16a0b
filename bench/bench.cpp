// Measures pacing, peak memory and system calls per file on this machine.
// Usage: quibrax_bench PATH_TO_QUIBRAX   (needs strace for the last figure)
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "bench/pacing.h"
#include "platform/wait.h"

namespace {

double now_s() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void pacing(int steps) {
    double paced = pacing_ratio(steps, false);
    double naive = pacing_ratio(steps, true);
    printf("pacing, %d steps of 1 ms: paced %.5f, naive sleep per step %.5f (elapsed / scheduled)\n",
           steps, paced, naive);
}

// 40 steps of 50 ms with the process stopped for 1 s in the middle, as by
// Ctrl-Z and fg: going on at the normal pace takes 3 s, racing through the
// missed steps 2 s.
void stop_and_continue() {
    int result[2];
    if (pipe(result) != 0) exit(1);
    double start = now_s();
    pid_t pid = fork();
    if (pid == 0) {
        for (int i = 0; i < 40; ++i) wait_ms(50);
        double took = now_s() - start;
        if (write(result[1], &took, sizeof took) != sizeof took) _exit(1);
        _exit(0);
    }
    usleep(500000);
    kill(pid, SIGSTOP);
    usleep(1000000);
    kill(pid, SIGCONT);
    double took = 0;
    if (read(result[0], &took, sizeof took) != sizeof took) exit(1);
    waitpid(pid, nullptr, 0);
    printf("stopped 1 s amid 40 steps of 50 ms: %.3f s in all (normal pace 3.0, racing 2.0)\n", took);
}

std::string directory_of(int files) {
    std::string dir = "/tmp/quibrax_bench_" + std::to_string(files);
    if (access((dir + "/done").c_str(), F_OK) == 0) return dir;
    std::string command = "rm -rf " + dir + " && mkdir -p " + dir;
    if (system(command.c_str()) != 0) exit(1);
    for (int i = 0; i < files; ++i) {
        std::string name = dir + "/F" + std::to_string(i) + ".DAT";
        close(open(name.c_str(), O_WRONLY | O_CREAT, 0644));
    }
    close(open((dir + "/done").c_str(), O_WRONLY | O_CREAT, 0644));
    return dir;
}

// Runs the program in `dir` with standard output on `out`; gives its peak
// resident memory in KiB.
long run(const char* program, const std::string& dir, int out, const char* strace_file) {
    // Every run starts without the last one's note file, whose size would count.
    unlink((dir + "/LIESMICH.QBX").c_str());
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        dup2(out, STDOUT_FILENO);
        if (strace_file)
            execlp("strace", "strace", "-f", "-qq", "-c", "-o", strace_file, program, nullptr);
        else
            execl(program, program, nullptr);
        _exit(127);
    }
    int status;
    rusage usage;
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

void memory(const char* program) {
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The least of five runs each: a run's peak varies by some pages.
    long small = 0, large = 0;
    for (int i = 0; i < 5; ++i) {
        long s = run(program, directory_of(1000), null, nullptr);
        long l = run(program, directory_of(100000), null, nullptr);
        if (i == 0 || s < small) small = s;
        if (i == 0 || l < large) large = l;
    }
    printf("peak memory, least of 5 runs: 1,000 files %ld KiB, 100,000 files %ld KiB (ratio %.3f)\n",
           small, large,
           static_cast<double>(large) / static_cast<double>(small));
    close(null);
}

long calls_on_terminal(const char* program, const std::string& dir) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) exit(1);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    const char* log = "/tmp/quibrax_bench_strace";
    pid_t reader = fork();
    if (reader == 0) {  // drains the terminal so the program never blocks
        close(slave);
        char buf[65536];
        while (read(master, buf, sizeof buf) > 0) {
        }
        _exit(0);
    }
    run(program, dir, slave, log);
    close(slave);
    close(master);
    kill(reader, SIGTERM);
    waitpid(reader, nullptr, 0);
    FILE* f = fopen(log, "r");
    char line[512];
    long calls = -1;
    while (f && fgets(line, sizeof line, f)) {
        double pct, seconds;
        long usecs, count;
        if (strstr(line, "total") && sscanf(line, "%lf %lf %ld %ld", &pct, &seconds, &usecs, &count) == 4)
            calls = count;
    }
    if (f) fclose(f);
    return calls;
}

void system_calls(const char* program) {
    long small = calls_on_terminal(program, directory_of(1000));
    long large = calls_on_terminal(program, directory_of(2000));
    printf("system calls on a terminal: 1,000 empty files %ld, 2,000 %ld: %.3f per added file\n",
           small, large, static_cast<double>(large - small) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s PATH_TO_QUIBRAX\n", argv[0]);
        return 2;
    }
    char program[4096];
    if (!realpath(argv[1], program)) return 2;
    pacing(2000);
    stop_and_continue();
    memory(program);
    system_calls(program);
    return 0;
}
