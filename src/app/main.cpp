#include <cstdio>
int main() {
  std::puts("gin-rummy " GINRUMMY_VERSION);
  return 0;
}
