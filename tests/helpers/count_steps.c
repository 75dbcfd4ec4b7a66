/* Counts the user-mode instructions of one whole run of a program, from exec
 * to exit, by single-stepping it with ptrace: nothing is injected into the
 * program, so a static and a dynamically linked one are counted alike.
 *
 *     count_steps PROGRAM [ARGS...]
 *
 * The program runs with this process's standard streams and environment.
 * When it ends, this prints on standard error
 *
 *     instructions N
 *     peak_kib K
 *     status S
 *
 * where K is the program's own peak resident set (VmHWM, read just before
 * it exits) and S its exit status, which is also this one's.  A repeated
 * string instruction counts once for each repetition, as the processor
 * traps after each. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

static long peak_kib(pid_t pid)
{
    char path[64];
    char line[256];
    long kib = -1;
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE *status = fopen(path, "r");
    if (!status)
        return -1;
    while (fgets(line, sizeof line, status))
        if (sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    fclose(status);
    return kib;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 2;
    }
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0) {
            perror("ptrace");
            _exit(126);
        }
        execv(argv[1], argv + 1);
        perror(argv[1]);
        _exit(127);
    }

    int status;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        fprintf(stderr, "%s did not start under ptrace\n", argv[1]);
        return 2;
    }
    ptrace(PTRACE_SETOPTIONS, child, NULL,
           (void *)(PTRACE_O_EXITKILL | PTRACE_O_TRACEEXIT));

    unsigned long long steps = 0;
    long peak = -1;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SINGLESTEP, child, NULL, (void *)(long)signal) != 0) {
            perror("ptrace");
            return 2;
        }
        if (waitpid(child, &status, 0) != child) {
            perror("waitpid");
            return 2;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            peak = peak_kib(child); /* leaving: its memory is still there */
        else if (WSTOPSIG(status) == SIGTRAP)
            ++steps;
        else
            signal = WSTOPSIG(status); /* the program's own: pass it on */
    }

    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    fprintf(stderr, "instructions %llu\npeak_kib %ld\nstatus %d\n", steps, peak, code);
    return code;
}
