#include <iostream>
#include <string>
#include <vector>

#include "tools/query/query_app.h"

int main(int argc, char** argv)
{
    return Qev::query::QueryMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
