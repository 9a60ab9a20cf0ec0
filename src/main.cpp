// main.cpp: the process entry; the game takes no arguments.
#include "app.h"

int main(int, char**)
{
    return app_start();
}
