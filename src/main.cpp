// Dusklick: a night shift at an ice-cream stand.
#include "shell.h"

int main(int, char**) {
    Shell shell;
    shell.SetKeepProgress(true);
    return shell.Run();
}
