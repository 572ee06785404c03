#include <cstdio>

int main() {
  std::puts("zelmana");
  return 0;
}
