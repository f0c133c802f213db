#include <cstdio>

// The greeting program: one line on standard output, nothing else.
int main()
{
    std::fputs("Hello, World!\n", stdout);
    std::fflush(stdout);
    return 0;
}
