// Placeholder front end until the command-line tools land.
#include <cstdio>
int main() { std::puts("tillrider"); return 0; }
