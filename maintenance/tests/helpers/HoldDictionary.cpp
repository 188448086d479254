// A second program holding a dictionary: opens the file named by its argument through the
// dictionary library, writes "held" on standard output and keeps it open until its standard
// input ends.
#include "database/Dictionary.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    CDictionary dictionary;
    try {
        dictionary.Open(argv[1]);
    } catch (const CDaoException&) {
        return 1;
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    dictionary.Close();
    return 0;
}
