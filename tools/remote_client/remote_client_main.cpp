// qev_remote_client: tries a kernel's remote-control server by hand.
#include <iostream>
#include <string>
#include <vector>

#include "tools/remote_client/client_commands.h"

int main(int argc, char** argv)
{
    return Qev::remote_client::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
