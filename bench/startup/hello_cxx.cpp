// The C++ runtime on its own: the hello-world of hello.c through iostream. Built once with the
// runtime as shared libraries and once fully static, to show what the runtime itself costs at
// start-up against the static C hello.
#include <iostream>

int main() {
  std::cout << "Hello 1.0 (64-bit) - a start-up anchor for the launcher's version banner\n";
  return 0;
}
