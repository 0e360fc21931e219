/* Start-up anchor: the least a console program can do before it prints one line and exits.
   Built statically on POSIX (no loader, no shared libraries) and as a plain MinGW .exe for
   Wine, which imports only the C runtime and KERNEL32. The line is about as long as the
   launcher's version banner, so both write the same amount. */
#include <stdio.h>

int main(void) {
  fputs("Hello 1.0 (64-bit) - a start-up anchor for the launcher's version banner\n", stdout);
  return 0;
}
