/* Launch anchor: start a program with posix_spawn, wait for it with waitpid and exit with its
   status - the whole job of a launch-and-wait and nothing else. It resets SIGPIPE to its
   default and clears the signal mask for the child, as any well-behaved launcher must, since
   those two attributes cost next to nothing.
   Usage: spawn_wait PROGRAM [ARGUMENT...] */
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: spawn_wait PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t set;
  sigemptyset(&set);
  posix_spawnattr_setsigmask(&attr, &set);
  sigaddset(&set, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &set);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid;
  int rc = posix_spawn(&pid, argv[1], NULL, &attr, argv + 1, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    fprintf(stderr, "spawn_wait: cannot start %s (error %d)\n", argv[1], rc);
    return 127;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
