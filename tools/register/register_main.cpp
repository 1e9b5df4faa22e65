#include <iostream>
#include <string>
#include <vector>

#include "tools/register/register_app.h"

int main(int argc, char** argv)
{
    return Qev::registration::RegisterMain(std::vector<std::string>(argv, argv + argc), std::cout,
                                           Qev::registration::WaitForConsoleKey);
}
