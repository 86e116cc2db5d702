// The yardstick of the start-up figures: the smallest C++ program that writes a line
// through iostream, linked as the demos are.
#include <iostream>

int main() {
  std::cout << "hello\n";
  return 0;
}
