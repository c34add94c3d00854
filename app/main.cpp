#include "Resources.h"
#include "WinMain.h"

int main(int argc, char** argv)
{
    return WinMain(&kProgramResources, argc, argv);
}
