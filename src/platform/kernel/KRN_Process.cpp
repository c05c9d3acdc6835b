#include "platform/kernel/KRN_Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <cerrno>
#include <cstring>

#include "platform/kernel/KRN_State.h"

extern char** environ;

FILE* KRN_PipeOpen(const char* command, const char* mode)
{
    if (!command || !mode)
        return nullptr;
    // popen takes "r" or "w" only; a binary "b" means nothing on this platform.
    const char* direction = (mode[0] == 'w') ? "w" : (mode[0] == 'r' ? "r" : nullptr);
    if (!direction)
        return nullptr;
    std::fflush(nullptr);  // the child must not inherit and repeat our buffered output
    return ::popen(command, direction);
}

int KRN_PipeClose(FILE* pipe)
{
    if (!pipe)
        return -1;
    return ::pclose(pipe);
}

int KRN_Spawn(const char* program, char* const argv[], KrnProcess* process, int handedInput)
{
    if (!program || !argv || !process)
        return EINVAL;
    int input[2];
    int output[2];
    if (::pipe2(input, O_CLOEXEC) != 0)
        return errno;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        int err = errno;
        ::close(input[0]);
        ::close(input[1]);
        return err;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // The handed descriptor is copied above the pipes' numbers first, so that neither its number
    // nor descriptor 3 can be a pipe's the child still has to take.
    constexpr int kAboveThePipes = 10;
    const int handed = handedInput >= 0 ? ::fcntl(handedInput, F_DUPFD_CLOEXEC, kAboveThePipes) : -1;
    if (handed >= 0) posix_spawn_file_actions_adddup2(&actions, handed, KRN_HANDED_INPUT);
    pid_t pid = -1;
    int err = ::posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (handed >= 0) ::close(handed);
    ::close(input[0]);
    ::close(output[1]);
    if (err != 0) {
        ::close(input[1]);
        ::close(output[0]);
        return err;
    }
    process->pid = pid;
    process->toChild = input[1];
    process->fromChild = output[0];
    return 0;
}

int KRN_ProcessWait(KrnProcess* process, bool block)
{
    if (!process || process->pid < 0)
        return -1;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(process->pid, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0 || done < 0)
        return -1;
    process->pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

void KRN_ProcessClose(KrnProcess* process)
{
    if (!process)
        return;
    if (process->toChild >= 0)
        ::close(process->toChild);
    if (process->fromChild >= 0)
        ::close(process->fromChild);
    process->toChild = -1;
    process->fromChild = -1;
}

int KRN_ProcessKill(KrnProcess* process)
{
    if (!process || process->pid < 0)
        return EINVAL;
    return ::kill(process->pid, SIGTERM) == 0 ? 0 : errno;
}

int KRN_ProcessWaitFor(KrnProcess* process, int millis)
{
    // Real time on purpose: a child runs on the real clock whatever clock the caller reads.
    const timespec step{0, 5 * 1000 * 1000};
    for (int waited = 0;; waited += 5) {
        const int status = KRN_ProcessWait(process, false);
        if (status != -1 || waited >= millis) return status;
        ::nanosleep(&step, nullptr);
    }
}

namespace {

void _KRN_OnTermination(int number)
{
    const int saved = errno;
    KrnState& state = KRN_State();  // made before the handler was installed
    state.caughtSignal = number;
    const char byte = 1;
    if (::write(state.terminationPipe[1], &byte, 1) < 0) {
        // The pipe is full: a byte already waits, which says the same.
    }
    errno = saved;
}

}  // namespace

int KRN_CatchTermination()
{
    int (&terminationPipe)[2] = KRN_State().terminationPipe;
    if (terminationPipe[0] >= 0) return terminationPipe[0];
    if (::pipe2(terminationPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        terminationPipe[0] = terminationPipe[1] = -1;
        return -1;
    }
    struct sigaction action {};
    action.sa_handler = _KRN_OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    return terminationPipe[0];
}

int KRN_TerminationSignal()
{
    return KRN_State().caughtSignal;
}
