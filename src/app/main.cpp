#include <cstdio>

int main() {
    std::puts("flagtable: the headless runner is being built");
    return 0;
}
