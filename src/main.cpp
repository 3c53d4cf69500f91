#include "zennets/Yarvel.h"

int main(int argc, char* argv[])
{
    return mirvelo::zennets::Yarvel::main(argc, argv);
}
